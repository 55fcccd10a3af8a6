// The page's side of the game (put in front of cubeharbor.js): the save folder /save on
// IndexedDB, read before the game starts and written back within a second of a change and
// at once when the page is hidden or left; the settings beside the page; the loading status.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("save-folder");
  // Read once the save is this tab's (save-owner.js: one tab per save).
  (Module.chTakeSave || function (go) { go(); })(function () {
    FS.syncfs(true, function (err) {
      if (err) console.warn("cubeharbor: the saved game could not be read:", err);
      removeRunDependency("save-folder");
    });
  });
  // settings.json beside the page, when the site has one (the back end to use, ...).
  addRunDependency("page-settings");
  fetch("settings.json", { cache: "no-store" })
    .then(function (reply) { return reply.ok ? reply.text() : null; })
    .catch(function () { return null; })
    .then(function (text) {
      if (text !== null) FS.writeFile("/settings.json", text);
      removeRunDependency("page-settings");
    });
});

(function () {
  var syncing = false, again = false, lastSynced = 0;
  // The newest change to any file in the save folder (ms since 1970).
  function newestChange() {
    var newest = 0;
    try {
      FS.readdir("/save").forEach(function (name) {
        if (name === "." || name === "..") return;
        var t = FS.stat("/save/" + name).mtime.getTime();
        if (t > newest) newest = t;
      });
    } catch (e) {}
    return newest;
  }
  var waiting = [];  // called once the writes asked for so far are done
  function finished() {
    var calls = waiting;
    waiting = [];
    calls.forEach(function (f) { f(); });
  }
  // Writes the save folder to IndexedDB when it changed (or when forced); done, if given, is
  // called once it is written or there was nothing this tab may write.
  function save(force, done) {
    if (done) waiting.push(done);
    var guard = Module.chSaveGuard;
    if (!runtimeInitialized || (guard && !guard.mayWrite())) { if (!syncing) finished(); return; }
    var changed = newestChange();
    if (!force && changed <= lastSynced) { if (!syncing) finished(); return; }
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("cubeharbor: the game could not be saved:", err);
      else {
        lastSynced = changed;
        if (guard) guard.wrote();
      }
      if (again) { again = false; save(false); } else finished();
    });
  }
  Module.chSave = save;
  setInterval(function () { save(false); }, 1000);
  function leave() {
    if (Module._ch_web_hidden) Module._ch_web_hidden();
    save(true);
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") leave();
    else if (Module.chMayShow ? Module.chMayShow() : Module._ch_web_shown) Module._ch_web_shown();
  });
  window.addEventListener("pagehide", leave);
})();

// Input wakes an idle page to the browser's frame rate at once (it ticks 20 times a second
// while nothing on it moves).
(function () {
  function wake() { if (Module._ch_web_wake) Module._ch_web_wake(); }
  ["pointerdown", "pointermove", "touchstart", "touchmove", "keydown", "wheel"].forEach(
      function (kind) { window.addEventListener(kind, wake, { capture: true, passive: true }); });
})();

// Ctrl+V (Cmd+V) pastes the system clipboard into the focused field. SDL in the browser
// pastes only what the page itself copied, and it cancels every Ctrl key, the browser's paste
// with it: the key goes past SDL to the browser, whose paste event hands the text to the game.
(function () {
  var LONGEST_PASTE = 1024;  // characters; a field keeps far fewer
  window.addEventListener("keydown", function (e) {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === "v" || e.key === "V"))
      e.stopImmediatePropagation();
  }, true);
  document.addEventListener("paste", function (e) {
    var text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    if (!text || !Module._ch_web_paste) return;
    if (Module.ccall("ch_web_paste", "number", ["string"], [text.slice(0, LONGEST_PASTE)]))
      e.preventDefault();
  });
})();
