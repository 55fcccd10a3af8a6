// How the page shows the game (put in front of cubeharbor.js): a fullscreen button and the
// F11 and Alt+Enter keys (the game's keyboard handler would swallow them), and on a phone
// held on its side a note to turn it upright, the game paused behind it as in a hidden tab.
(function () {
  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }
  function toggleFullscreen() {
    var page = document.documentElement;
    if (fullscreenElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      var request = page.requestFullscreen || page.webkitRequestFullscreen;
      if (request) {
        var asked = request.call(page);
        if (asked && asked.catch) asked.catch(function () {});
      }
    }
  }
  Module.chToggleFullscreen = toggleFullscreen;

  // A phone on its side: the board would be a strip between two bars.
  var sideways = window.matchMedia("(orientation: landscape) and (pointer: coarse) and (max-height: 540px)");
  var turned = false;
  // Shown again only when nothing else hides the game.
  Module.chMayShow = function () {
    return !turned && document.visibilityState !== "hidden" && !!Module._ch_web_shown;
  };
  function follow() {
    turned = sideways.matches;
    var note = document.getElementById("turn-upright");
    if (note) note.style.display = turned ? "flex" : "none";
    if (turned) {
      if (Module._ch_web_hidden) Module._ch_web_hidden();
    } else if (Module.chMayShow()) {
      Module._ch_web_shown();
    }
  }

  function build() {
    var style = document.createElement("style");
    style.textContent =
      "#fullscreen { position: fixed; left: 10px; bottom: 10px; z-index: 10; width: 40px; height: 40px;" +
      " border: 0; border-radius: 10px; background: rgba(42, 54, 70, .7); color: #e8eef6; font-size: 22px;" +
      " line-height: 40px; padding: 0; cursor: pointer; opacity: .75; }" +
      "#fullscreen:hover { opacity: 1; }" +
      "#turn-upright { position: fixed; inset: 0; z-index: 15; display: none; flex-direction: column;" +
      " gap: 14px; align-items: center; justify-content: center; text-align: center; background: #10161f;" +
      " color: #e8eef6; font: 600 20px/1.4 system-ui, sans-serif; }" +
      "#turn-upright .phone { width: 34px; height: 58px; border: 4px solid #f2b84b; border-radius: 8px; }";
    document.head.appendChild(style);
    if (document.fullscreenEnabled || document.webkitFullscreenEnabled) {
      var button = document.createElement("button");
      button.id = "fullscreen";
      button.type = "button";
      button.title = "Fullscreen (F11)";
      button.setAttribute("aria-label", "Fullscreen");
      button.innerHTML = '<svg viewBox="0 0 24 24" width="22" height="22" fill="none" stroke="currentColor"' +
        ' stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" style="vertical-align: middle">' +
        '<path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"/></svg>';
      button.onclick = function () { toggleFullscreen(); button.blur(); };
      document.body.appendChild(button);
    }
    var note = document.createElement("div");
    note.id = "turn-upright";
    note.innerHTML = '<div class="phone"></div><div>Turn your phone upright to play</div>';
    document.body.appendChild(note);
    follow();
  }

  window.addEventListener("keydown", function (e) {
    if (e.key === "F11" || (e.key === "Enter" && e.altKey)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) toggleFullscreen();
    }
  }, true);
  if (sideways.addEventListener) sideways.addEventListener("change", follow);
  else if (sideways.addListener) sideways.addListener(follow);
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", build);
  else build();
  // Once the game runs, a phone already on its side pauses it.
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () { if (turned) follow(); });
})();
