// One tab per save (put in front of cubeharbor.js, before web-shell.js). The tab that plays
// holds a Web Lock on the save for as long as it lives; the browser lets go of it when the tab
// closes or dies. A second tab says the game is open elsewhere and offers to take over: it
// asks the first over a BroadcastChannel to save and let go (and takes the lock from a tab
// that does not answer in time). Every write also carries a generation number in
// localStorage, so a tab never writes over a save that another tab wrote after it read:
// the belt to the lock's braces, and all there is where the browser has no Web Locks.
(function () {
  var NAME = "cubeharbor-save";
  var GENERATION = "cubeharbor-save-generation";
  var TAKE_OVER = "cubeharbor-take-over";  // sessionStorage: this tab asked to take over
  var HAND_OVER_WAIT_MS = 3000;
  var locks = navigator.locks || null;
  var channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(NAME) : null;
  var state = "waiting";  // "ours", "yielding", "elsewhere"
  var release = null;     // lets go of the lock this tab holds
  var generation = 0;     // of the save as this tab read it or last wrote it
  var overlay = null;

  function storedGeneration() {
    try { return Number(localStorage.getItem(GENERATION)) || 0; } catch (e) { return 0; }
  }

  function show(text, button, action) {
    if (!overlay) {
      var style = document.createElement("style");
      style.textContent =
        "#elsewhere { position: fixed; inset: 0; z-index: 20; display: flex; flex-direction: column;" +
        " gap: 20px; align-items: center; justify-content: center; padding: 24px; text-align: center;" +
        " background: #10161f; color: #e8eef6; font: 600 20px/1.4 system-ui, sans-serif; }" +
        "#elsewhere button { font: 600 18px system-ui, sans-serif; padding: 12px 28px; border: 0;" +
        " border-radius: 24px; background: #4cc36e; color: #fff; cursor: pointer; }";
      document.head.appendChild(style);
      overlay = document.createElement("div");
      overlay.id = "elsewhere";
      overlay.innerHTML = '<div id="elsewhere-text"></div><button id="elsewhere-button"></button>';
      document.body.appendChild(overlay);
    }
    overlay.style.display = "flex";
    document.getElementById("elsewhere-text").textContent = text;
    var b = document.getElementById("elsewhere-button");
    b.textContent = button || "";
    b.style.display = button ? "" : "none";
    b.onclick = action || null;
  }
  function hide() {
    if (overlay) overlay.style.display = "none";
  }

  // The lock is this tab's: read the save and start (go), holding the lock until let go.
  function hold(go) {
    state = "ours";
    generation = storedGeneration();
    hide();
    go();
    return new Promise(function (resolve) { release = resolve; });
  }

  // This tab stops playing: what it has is saved (unless another tab wrote since) and the
  // lock goes to the tab that asked.
  function stopHere(why) {
    if (state !== "ours") return;
    state = "yielding";
    if (Module._ch_web_stop) Module._ch_web_stop();
    var done = function () {
      state = "elsewhere";
      if (release) release();
      release = null;
      if (why === "newer")
        show("Cube Harbor was saved in another tab since this one started.", "Load it",
             function () { location.reload(); });
      else
        show("Cube Harbor is now open in another tab.", "Play here", function () {
          try { sessionStorage.setItem(TAKE_OVER, "1"); } catch (e) {}
          location.reload();
        });
    };
    if (why === "asked" && Module.chSave) Module.chSave(true, done);
    else done();
  }

  function takeOver(go) {
    show("Taking the game over from the other tab…");
    var granted = false;
    var mine = function () {
      if (granted) return undefined;  // the other request won already: let go at once
      granted = true;
      return hold(go);
    };
    // The other tab saves and lets go; one that does not answer in time is taken from.
    var timer = setTimeout(function () {
      if (!granted) locks.request(NAME, { steal: true }, mine).catch(lost);
    }, HAND_OVER_WAIT_MS);
    locks.request(NAME, function (lock) { clearTimeout(timer); return mine(lock); }).catch(lost);
    if (channel) channel.postMessage({ kind: "hand-over" });
  }

  // The lock was taken from this tab (it did not hand over in time).
  function lost() {
    if (state !== "ours") return;
    release = null;
    stopHere("taken");
  }

  if (channel)
    channel.onmessage = function (e) {
      if (e.data && e.data.kind === "hand-over") stopHere("asked");
    };

  // Called by the page before it reads the save: go() once the save is this tab's.
  Module.chTakeSave = function (go) {
    if (!locks) {
      state = "ours";
      generation = storedGeneration();
      go();
      return;
    }
    var asked = false;
    try { asked = sessionStorage.getItem(TAKE_OVER) === "1"; sessionStorage.removeItem(TAKE_OVER); }
    catch (e) {}
    var tries = 0;
    var attempt = function () {
      locks.request(NAME, { ifAvailable: true }, function (lock) {
        if (lock) return hold(go);
        // A reload's old page may still be letting go: look again before saying so.
        if (++tries < 4 && !asked) { setTimeout(attempt, 250); return undefined; }
        if (asked) { takeOver(go); return undefined; }
        show("Cube Harbor is open in another tab.", "Play here", function () { takeOver(go); });
        return undefined;
      }).catch(lost);
    };
    attempt();
  };

  // The page's saving asks before each write and tells after it.
  Module.chSaveGuard = {
    mayWrite: function () {
      if (state !== "ours" && state !== "yielding") return false;
      if (storedGeneration() === generation) return true;
      stopHere("newer");
      return false;
    },
    wrote: function () {
      generation += 1;
      try { localStorage.setItem(GENERATION, String(generation)); } catch (e) {}
    },
    state: function () { return state; }
  };
})();
