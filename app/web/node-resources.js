// The simulator under node: the packaged documents of the build tree (share/cubeharbor beside
// the program's folder) appear at /share/cubeharbor, where the game looks for them.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var path = require("path");
  // The build tree's folder is a link to the sources' resources: mount what it points at.
  var root = require("fs").realpathSync(path.join(__dirname, "..", "share", "cubeharbor"));
  FS.mkdir("/share");
  FS.mkdir("/share/cubeharbor");
  FS.mount(NODEFS, { root: root }, "/share/cubeharbor");
});
