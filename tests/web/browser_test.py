#!/usr/bin/python3
"""The browser build in a real browser: Debian's Chromium, headless, driven through
chromedriver by python3-selenium, the page served on 127.0.0.1 only.

    tests/web/browser_test.py SITE_DIR [SHOTS_DIR] [--server CUBEHARBOR_SERVER]
                              [--native CUBEHARBOR]

One player's first visit, in order: the page loads and draws; the guided first game starts
with the board the game reports; a mouse drag merges two cubes; a touch drag carries the next
guided cube; the guide is played to its end; a reload comes back to the home screen and Play
resumes the saved game; a tab that dies without a word keeps what was saved a second before;
nothing is written to the console as an error. Looking away (another window focused, the tab
hidden) pauses and silences the game; a second tab on the save says the game is open elsewhere
and takes it over on request; at DPR 2 the canvas has the device's pixels. Prints the time to the first drawn frame.
With --server, a second visit plays online: the page (settings.json naming the back end) and
cubeharbor-server (its cors_origins naming the page) on two loopback ports, and the
installation registers through the browser's Fetch API.
With --native (the desktop program, which makes a returning player's save for the page's
storage): every reward and collection screen opens in the page (and is shot); with --server
too, a player with enough cash types the PayPal address twice, pastes it from the clipboard,
and the payout request reaches the server.
"""
import base64
import datetime
import sqlite3
import json
import re
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LOGICAL_WIDTH = 720  # the game's canvas, in logical pixels
# The cube each guided step asks for and the column that takes it (the guide's own layout).
GUIDED_MOVES = [(0, 0, 2), (1, 0, 2), (5, 1, 3), (2, 0, 5), (4, 0, 5), (3, 0, 5)]
SEED = 7

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class Page:
    def __init__(self, driver, url):
        self.d = driver
        self.url = url
        self.errors = []
        self.lines = []

    def call(self, name, *args):
        """A text-returning export of the game, as a Python value (JSON), or None."""
        types = ["string" if isinstance(a, str) else "number" for a in args]
        text = self.d.execute_script(
            "return window.Module && Module['_' + arguments[0]] ?"
            " Module.ccall(arguments[0], 'string', arguments[1], arguments[2]) : ''",
            name, types, list(args))
        return json.loads(text) if text else None

    def drain_console(self):
        for entry in self.d.get_log("browser"):
            self.lines.append(entry["message"])
            if entry["level"] == "SEVERE":
                self.errors.append(entry["message"])

    def wait_for(self, what, predicate, seconds=30):
        until = time.time() + seconds
        while time.time() < until:
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        check(False, f"in time: {what}")
        return None

    def open(self):
        self.d.get(self.url)
        return self.started()

    def started(self):
        drawn = self.wait_for("the first frame is drawn", lambda: self.d.execute_script(
            "return window.Module && Module.chFirstFrameMs"))
        self.wait_for("the game has loaded", lambda: self.d.execute_script(
            "return window.Module && Module._ch_web_loaded && Module._ch_web_loaded()"))
        return drawn

    def board(self):
        return self.call("ch_web_board")

    def node(self, path):
        return self.call("ch_web_node", path)

    def shown(self, path):
        n = self.node(path)
        return bool(n and n["shown"])

    # Logical canvas pixels to offsets from the canvas element's centre, in CSS pixels.
    def _offset(self, x, y):
        w, h = self.d.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.width, r.height];")
        scale = w / LOGICAL_WIDTH
        return int(x * scale - w / 2), int(y * scale - h / 2)

    def _client(self, x, y):
        return self.d.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "const s = r.width / arguments[2];"
            "return [r.left + arguments[0] * s, r.top + arguments[1] * s];", x, y, LOGICAL_WIDTH)

    def path_of(self, col, row, column):
        """The carry the guide teaches: up to row 3, across to the column, let go."""
        return [self.call("ch_web_cell", col, row), self.call("ch_web_cell", col, 3),
                self.call("ch_web_cell", column, 3)]

    def at_rest(self):
        self.wait_for("the board at rest", lambda: self.d.execute_script(
            "return Module._ch_web_settled()"))

    def mouse_drag(self, points):
        self.at_rest()
        canvas = self.d.find_element("id", "canvas")
        chain = ActionChains(self.d, duration=16)
        x, y = self._offset(points[0]["x"], points[0]["y"])
        chain.move_to_element_with_offset(canvas, x, y).click_and_hold()
        for a, b in zip(points, points[1:]):
            for i in range(1, 11):
                px = a["x"] + (b["x"] - a["x"]) * i / 10
                py = a["y"] + (b["y"] - a["y"]) * i / 10
                chain.move_to_element_with_offset(canvas, *self._offset(px, py))
        chain.pause(0.1).release().perform()

    def touch_drag(self, points):
        self.at_rest()
        def touch(kind, p):
            cx, cy = self._client(p["x"], p["y"])
            points_ = [] if kind == "touchEnd" else [{"x": cx, "y": cy, "id": 1}]
            self.d.execute_cdp_cmd("Input.dispatchTouchEvent",
                                   {"type": kind, "touchPoints": points_})
            time.sleep(0.02)
        touch("touchStart", points[0])
        for a, b in zip(points, points[1:]):
            for i in range(1, 11):
                touch("touchMove", {"x": a["x"] + (b["x"] - a["x"]) * i / 10,
                                    "y": a["y"] + (b["y"] - a["y"]) * i / 10})
        time.sleep(0.1)
        touch("touchEnd", points[-1])

    def click(self, path):
        n = self.node(path)
        if not check(bool(n and n["shown"]), f"{path} is there to be clicked"):
            return
        canvas = self.d.find_element("id", "canvas")
        ActionChains(self.d).move_to_element_with_offset(
            canvas, *self._offset(n["x"], n["y"])).click().perform()

    def show(self, panel):
        """Opens a pop-up by name with its sample data, as the script runner's `show` does."""
        return self.d.execute_script(
            "return Module.ccall('ch_web_show', 'number', ['string'], [arguments[0]])", panel) == 1

    def keys(self, *keys):
        ActionChains(self.d).send_keys(*keys).perform()

    def shot(self, shots, name):
        if shots:
            os.makedirs(shots, exist_ok=True)
            self.d.save_screenshot(os.path.join(shots, name))


def cubes(board):
    return sorted((c["loc"], c["n"], tuple(c["markers"])) for c in board["cubes"])


def settle(page, seconds=1.2):
    page.at_rest()
    time.sleep(seconds)


def serve(site):
    """scripts/serve-web on a free loopback port: the process and its address."""
    process = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "serve-web"), site,
                                "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return process, process.stdout.readline().split()[-1]


def browser(scale=1):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
              "--window-size=450,800", f"--user-data-dir={tempfile.mkdtemp(prefix='ch-web-')}",
              f"--force-device-scale-factor={scale}",
              "--no-first-run", "--autoplay-policy=no-user-gesture-required",
              # Loopback only: nothing of the browser's own reaches out.
              "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"]:
        options.add_argument(a)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def play_guide(page, first_step=1):
    """The guided first game from its step first_step to free play."""
    for step, move in enumerate(GUIDED_MOVES[first_step - 1:], start=first_step):
        if not check(page.shown(f"NewUserSteps/Step{step}"), f"guided step {step} is shown"):
            break
        page.mouse_drag(page.path_of(*move))
        if step < len(GUIDED_MOVES):
            page.wait_for(f"guided step {step + 1}",
                          lambda: page.shown(f"NewUserSteps/Step{step + 1}"))
    return bool(page.wait_for("free play", lambda: not page.shown("NewUserSteps/Step6") and
                              page.shown("GamePanel/PauseButton")))


def through_shop_guide(page, shots):
    """The first cash's hint leads into the shop and its one-time guide; plays it to the end."""
    if not page.wait_for("the first-shop hint",
                         lambda: page.shown("GamePanel/NewUserRoblox/NewUserRobloxButton")):
        return
    page.click("GamePanel/NewUserRoblox/NewUserRobloxButton")
    for step in range(3):
        if not page.wait_for(f"the shop guide's step {step}", lambda: page.shown("RectGuidance")):
            return
        time.sleep(0.6)
        if step == 0:
            page.shot(shots, "web-shop-guide.png")
        page.click("RectGuidance")
    if not page.wait_for("the starter pack", lambda: page.shown("RookiePackage/Window")):
        return
    time.sleep(0.6)
    for cell in ("Cell1", "Cell3", "Cell6"):
        page.click(f"RookiePackage/Window/ButtonGroup/{cell}")
    page.click("RookiePackage/Window/SubmitButton")
    if page.wait_for("the back button's spotlight", lambda: page.shown("CircleGuidance")):
        time.sleep(0.6)
        page.click("CircleGuidance")
    check(bool(page.wait_for("the shop closes", lambda: not page.shown("RobloxShopPanel"))),
          "the shop's guide ends back in the game")


def look_away(page):
    """Another window takes the focus, then the tab is hidden: each pauses the game and
    silences it, as going to the background does; back, the game waits for a tap."""
    d = page.d
    away = lambda: d.execute_script("return Module._ch_web_away()")
    heard = lambda: d.execute_script("return Module._ch_web_audible()")
    playing = heard()
    print(f"sounds heard in play: {playing}", flush=True)
    check(playing > 0, "the music plays in the game")
    d.execute_script("window.dispatchEvent(new FocusEvent('blur'))")
    check(bool(page.wait_for("away", away, seconds=5)), "another window focused: the game is away")
    check(page.board()["isPause"], "another window focused: the board stops rising")
    check(heard() == 0, "another window focused: nothing is heard")
    d.execute_script("window.dispatchEvent(new FocusEvent('focus'))")
    check(bool(page.wait_for("back", lambda: not away(), seconds=5)),
          "focus back: the game is back")
    check(page.board()["isPause"] and page.shown("GamePanel/tapToPlay2"),
          "focus back: the game waits for the player's tap")
    back = heard()
    check(back > 0, f"focus back: the music plays on ({back} heard)")

    def visibility(state):
        d.execute_script(
            "Object.defineProperty(document, 'visibilityState', {value: arguments[0],"
            " configurable: true});"
            "Object.defineProperty(document, 'hidden', {value: arguments[0] === 'hidden',"
            " configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'));", state)
    visibility("hidden")
    check(away() == 1 and heard() == 0, "a hidden tab pauses the game and its music")
    visibility("visible")
    back = heard()
    check(away() == 0 and back > 0, f"shown again, the music plays on ({back} heard)")
    page.click("GamePanel/tapToPlay2")
    page.wait_for("play again", lambda: not page.board()["isPause"])


def tabs(site, address, shots):
    """One tab per save: a second tab says the game is open elsewhere and takes it over on
    request, with the first tab's last moves; the first then writes nothing, and a tab never
    writes over a save another tab wrote since it read."""
    driver = browser()
    try:
        url = f"{address}?seed={SEED}"
        first = Page(driver, url)
        first.open()
        play_guide(first)
        settle(first, 1.5)
        if first.shown("GamePanel/tapToPlay"):
            first.click("GamePanel/tapToPlay")
        first.wait_for("the up button", lambda: first.shown("GamePanel/UpButton"))
        before_rise = first.board()
        first.click("GamePanel/UpButton")  # the last move, for the hand-over to carry
        first.wait_for("the rise", lambda: cubes(first.board()) != cubes(before_rise))
        first.at_rest()
        played = first.board()
        tab_a = driver.current_window_handle
        driver.switch_to.new_window("tab")
        tab_b = driver.current_window_handle
        driver.get(url)
        second = Page(driver, url)
        shown = lambda: driver.execute_script(
            "const e = document.getElementById('elsewhere');"
            "return e && e.style.display !== 'none' ? e.innerText : ''")
        told = second.wait_for("the second tab's notice", shown, seconds=10)
        check(bool(told) and "open in another tab" in told,
              f"a second tab says the game is open elsewhere ({told!r})")
        second.shot(shots, "web-open-elsewhere.png")
        time.sleep(1)
        check(not driver.execute_script("return Module.calledRun === true"),
              "the second tab does not start a game of its own")
        driver.execute_script("document.getElementById('elsewhere-button').click()")
        second.started()
        second.wait_for("the home screen", lambda: second.shown("HomePanel"))
        second.click("HomePanel/PlayButton")
        second.wait_for("the game screen", lambda: second.shown("GamePanel") and
                        not second.shown("HomePanel"))
        settle(second, 1)
        check(cubes(second.board()) == cubes(played),
              "taken over, the second tab plays the first tab's board")
        driver.switch_to.window(tab_a)
        told = first.wait_for("the first tab's notice", shown, seconds=10)
        check(bool(told) and "now open in another tab" in told,
              f"the first tab says the game moved ({told!r})")
        generation = lambda: driver.execute_script(
            "return localStorage.getItem('cubeharbor-save-generation')")
        before = generation()
        driver.execute_script("Module.chSave(true)")
        time.sleep(1.5)
        check(generation() == before, "the first tab writes no more")
        driver.switch_to.window(tab_b)
        check(cubes(second.board()) == cubes(played), "the second tab's game is untouched")
        # Someone else wrote a newer save (a browser without Web Locks, a tab that lost its
        # lock mid-write): this tab stops instead of writing over it.
        driver.execute_script("localStorage.setItem('cubeharbor-save-generation',"
                              " String(Number(arguments[0]) + 5))", generation())
        newer = generation()
        driver.execute_script("Module.chSave(true)")
        told = second.wait_for("the newer save's notice", shown, seconds=5)
        check(bool(told) and "saved in another tab" in told and generation() == newer,
              f"a tab never writes over a newer save ({told!r})")
    finally:
        driver.quit()


def sharp(site, address, shots):
    """At two device pixels a CSS pixel the canvas has them all: the game draws at the
    screen's own resolution."""
    driver = browser(scale=2)
    try:
        page = Page(driver, f"{address}?seed={SEED}")
        page.open()
        css, pixels, ratio = driver.execute_script(
            "const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();"
            "return [[r.width, r.height], [c.width, c.height], devicePixelRatio];")
        check(ratio == 2 and abs(pixels[0] - 2 * css[0]) <= 2 and abs(pixels[1] - 2 * css[1]) <= 2,
              f"at DPR 2 the canvas has the device's pixels ({pixels} for {css} CSS pixels)")
        page.wait_for("the guide", lambda: page.shown("NewUserSteps/Step1"))
        time.sleep(1)
        page.shot(shots, "web-guide-dpr2.png")
        # The picture fills the canvas: an empty cell near its far corner shows the cell's
        # colour, not the bare canvas a picture at CSS size would leave there.
        cell = page.call("ch_web_cell", 5, 7)
        colour = driver.execute_script(
            "const c = document.getElementById('canvas');"
            "const s = c.width / arguments[2];"
            "return Array.from(c.getContext('2d').getImageData(Math.round(arguments[0] * s),"
            " Math.round(arguments[1] * s), 1, 1).data);", cell["x"], cell["y"], LOGICAL_WIDTH)
        check(colour[3] == 255 and sum(colour[:3]) > 60,
              f"at DPR 2 the game fills the canvas (a far cell shows {colour})")
        page.mouse_drag(page.path_of(*GUIDED_MOVES[0]))
        check(bool(page.wait_for("the merge", lambda: page.board()["score"] > 0)),
              "at DPR 2 a drag still lands on its cubes")
        page.at_rest()
        page.shot(shots, "web-play-dpr2.png")
        # A phone turned on its side: a note to turn it upright, the game paused behind it.
        note = lambda: driver.execute_script(
            "const e = document.getElementById('turn-upright');"
            "return e && getComputedStyle(e).display !== 'none' ? e.innerText : ''")
        away = lambda: driver.execute_script("return Module._ch_web_away()")
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 5})
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 800, "height": 380, "deviceScaleFactor": 2, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        told = page.wait_for("the note to turn the phone", note, seconds=5)
        check(bool(told) and "upright" in told and away() == 1,
              f"a phone on its side is told to turn upright, the game paused ({told!r})")
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 380, "height": 800, "deviceScaleFactor": 2, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        check(bool(page.wait_for("upright", lambda: not note() and away() == 0, seconds=5)),
              "upright again, the game is back")
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        times = page.call("ch_web_frame_times")
        if times:
            print(f"frames at DPR 2: p50 {times['p50_ms']:.1f} ms, p95 {times['p95_ms']:.1f} ms",
                  flush=True)
    finally:
        driver.quit()


def online(site, server_binary):
    """The page registers with cubeharbor-server on another origin."""
    work = tempfile.mkdtemp(prefix="ch-web-online-")
    copy = os.path.join(work, "site")
    os.mkdir(copy)
    for name in os.listdir(site):
        if name != "settings.json":
            os.symlink(os.path.abspath(os.path.join(site, name)), os.path.join(copy, name))
    pages, address = serve(copy)
    origin = address.rstrip("/")
    db = os.path.join(work, "server.db")
    with open(os.path.join(work, "server-settings.json"), "w") as f:
        json.dump({"cors_origins": [origin]}, f)
    backend = subprocess.Popen([server_binary, "--listen", "127.0.0.1:0", "--db", db,
                                "--data-dir", os.path.join(work, "server-data"),
                                "--settings", os.path.join(work, "server-settings.json")],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    driver = None
    try:
        port = None
        for line in backend.stdout:
            if "listening on" in line:
                port = line.strip().rsplit(":", 1)[-1]
                break
        if not check(port is not None, "cubeharbor-server starts"):
            return
        with open(os.path.join(copy, "settings.json"), "w") as f:
            json.dump({"backend_url": f"http://127.0.0.1:{port}"}, f)
        driver = browser()
        page = Page(driver, f"{address}?seed={SEED}")
        page.open()

        def players():
            report = subprocess.run([server_binary, "report", "--db", db, "--records"],
                                    capture_output=True, text=True)
            try:
                return len(json.loads(report.stdout)["players"])
            except (ValueError, KeyError):
                return 0
        page.wait_for("the installation registers", players, seconds=20)
        check(players() == 1, "the page registers once with the back end on another origin")
        net = page.wait_for("the game reads the server's answers", lambda: (
            lambda n: n if n and n.get("registered") else None)(page.call("ch_web_net")))
        check(bool(net) and net.get("configSource") not in (None, "none", "default"),
              f"the game applied the server's configuration ({net and net.get('configSource')})")
        page.drain_console()
        check(not page.errors, "no error in the console online" +
              ("".join("\n       " + e for e in page.errors)))
        # The console is quiet: no addresses, and never the player's key; ?verbose shows the
        # game's other lines (the configuration's address), the key still hidden.
        check(not any("randomKey=" in m or "/api/client/" in m for m in page.lines),
              "the console shows no address and no key" +
              ("".join("\n       " + m for m in page.lines if "/api/" in m)))
        page.lines = []
        page.url = f"{address}?seed={SEED}&verbose"
        page.open()
        page.wait_for("?verbose shows the game's log", lambda: (
            page.drain_console() or any("/api/client/config" in m for m in page.lines)))
        check(not any(re.search(r"randomKey=\d", m) for m in page.lines),
              "?verbose shows no key")
    finally:
        if driver:
            driver.quit()
        backend.terminate()
        backend.wait()
        pages.terminate()
        pages.wait()


# A returning player with something of everything: gold, cash, keys, fragments, skins, pieces.
RETURNING = [
    "store set new_user true as bool",
    "store set RobloxGuide true as bool",
    "store set ready_rate true as bool",
    "store set Sg_nofirst_frag true as bool",
    "store set gold 640 as int",
    "store set cash_number 1250 as int",
    "store set key_count 3 as int",
    "store set frag 12 as int",
    "store set score 1840 as int",
    "store set max_number 12 as int",
    "store set bl_unlock_count 8 as int",
    "store set bl_unlock_list 0 3 1 5 2 7 4 9 as intarray",
    "store set 2001 30 as int",
    "store set 3002 45 as int",
]


def prepared_save(native, lines):
    """The save the desktop program writes for these script lines: {file name: base64}."""
    work = tempfile.mkdtemp(prefix="ch-web-save-")
    script = os.path.join(work, "save.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines + ["frames 2"]) + "\n")
    data = os.path.join(work, "data")
    made = subprocess.run([native, "--headless", "--seed", "3", "--data-dir", data, "--script",
                           script], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if not check(made.returncode == 0, "the desktop program prepares a save" +
                 (f": {made.stderr.strip()}" if made.returncode else "")):
        return {}
    store = os.path.join(data, "store.sqlite")
    # The page's store keeps no write-ahead log: the same file in its journal mode.
    db = sqlite3.connect(store)
    db.execute("PRAGMA journal_mode=DELETE")
    db.close()
    with open(store, "rb") as f:
        files = {"store.sqlite": base64.b64encode(f.read()).decode()}
    shutil.rmtree(work, ignore_errors=True)
    return files


def put_save(driver, address, files):
    """Puts files into the page's save folder (its IndexedDB, as the page's file system keeps
    it) before the game's first load: written from another page of the same site."""
    driver.get(address + "settings.json")
    driver.set_script_timeout(20)
    error = driver.execute_async_script("""
        const files = arguments[0], done = arguments[arguments.length - 1];
        const open = indexedDB.open("/save", 21);
        open.onupgradeneeded = () => {
          const store = open.result.createObjectStore("FILE_DATA");
          store.createIndex("timestamp", "timestamp", { unique: false });
        };
        open.onerror = () => done(String(open.error));
        open.onsuccess = () => {
          const t = open.result.transaction(["FILE_DATA"], "readwrite");
          for (const [name, text] of Object.entries(files)) {
            const bytes = Uint8Array.from(atob(text), c => c.charCodeAt(0));
            t.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188,
                                             contents: bytes }, "/save/" + name);
          }
          t.oncomplete = () => { open.result.close(); done(""); };
          t.onerror = () => done(String(t.error));
        };""", files)
    driver.get_log("browser")  # that page's own lines (its missing icon), not the game's
    return check(bool(files) and not error, "a prepared save is put in the page's storage" +
                 (f": {error}" if error else ""))


def reload_home(page):
    page.d.refresh()
    page.started()
    return page.wait_for("the home screen", lambda: page.shown("HomePanel"))


def past_check_in(page):
    """The day's check-in, when it opens at the start, claimed and gone."""
    time.sleep(1)
    if page.shown("DailyReward"):
        page.click("DailyReward/Window/normalButton")
        page.wait_for("the check-in closes", lambda: not page.shown("DailyReward"), seconds=10)
        time.sleep(2.5)  # its coins land


def play(page):
    """From home into a running game, by the level choice or straight into the saved game."""
    page.click("HomePanel/PlayButton")
    page.wait_for("the game or the level choice", lambda: page.shown("LevelChoosePanel/start") or
                  page.shown("GamePanel/tapToPlay"))
    if page.shown("LevelChoosePanel/start"):
        page.click("LevelChoosePanel/start")
        page.wait_for("the tap to play", lambda: page.shown("GamePanel/tapToPlay"))
    if page.shown("GamePanel/tapToPlay"):
        page.click("GamePanel/tapToPlay")
    return page.wait_for("the game runs", lambda: not page.board()["isPause"], seconds=10)


def opened(page, panel, shots, name, wait=1.0):
    """The pop-up is up: checked, then shot once its opening has played."""
    up = check(bool(page.wait_for(f"{panel} opens", lambda: page.shown(panel))),
               f"{panel} opens in the page")
    time.sleep(wait)
    page.shot(shots, name)
    return up


def screens_walk(site, address, native, shots):
    """A returning player's visit: the next day's check-in, the wheel, the shop, the package
    screen's themes and blocks, and in a game the tasks, the cash reward, the challenge, a
    case, the puzzle reward and the bubble reward each open in the page."""
    driver = browser()
    try:
        yesterday = datetime.datetime.now() - datetime.timedelta(days=1)
        stamp = f"{yesterday.month}/{yesterday.day}/{yesterday.year} 8:00:00 PM"
        if not put_save(driver, address, prepared_save(native, RETURNING + [
                "store set checkin_count 2 as int",
                f'store set last_checkin "{stamp}" as string'])):
            return
        page = Page(driver, f"{address}?seed={SEED}")
        page.open()
        check(bool(page.wait_for("the home screen", lambda: page.shown("HomePanel"))),
              "the prepared save comes back to the home screen")
        if opened(page, "DailyReward", shots, "web-check-in.png"):
            page.click("DailyReward/Window/normalButton")
            time.sleep(0.8)
            page.shot(shots, "web-check-in-claim.png")
            page.wait_for("the check-in closes", lambda: not page.shown("DailyReward"),
                          seconds=10)
            time.sleep(2.5)  # its coins land
        page.click("HomePanel/SpinButton")
        if opened(page, "SpinPanel", shots, "web-wheel.png", wait=1.5):
            page.click("SpinPanel/Window/stopGroup/goldStopButton")
            page.wait_for("the wheel's win", lambda: page.shown(
                "SpinPanel/Window/buttonGroup/normalGetButton"), seconds=15)
            time.sleep(0.8)
            page.shot(shots, "web-wheel-win.png")
            page.click("SpinPanel/Window/buttonGroup/normalGetButton")
            time.sleep(1.2)
            page.shot(shots, "web-wheel-collect.png")
        reload_home(page)
        page.click("HomePanel/ShopButton")
        if opened(page, "RobloxShopPanel", shots, "web-shop.png"):
            page.click("RobloxShopPanel/Window/CharacterBtn")
            time.sleep(0.5)
            page.shot(shots, "web-shop-characters.png")
            page.show("RobloxSuccessPanel")
            opened(page, "RobloxSuccessPanel", shots, "web-shop-success.png")
        for panel, name in (("RobloxRulePanel", "web-shop-rules.png"),
                            ("GetFragmentsPanel", "web-shop-claim.png"),
                            ("WithdrawalPanel", "web-shop-account.png"),
                            ("NewTaskPanel", "web-shop-task.png"),
                            ("RookiePackage", "web-shop-starter.png")):
            reload_home(page)
            page.show(panel)
            opened(page, panel, shots, name)
        reload_home(page)
        page.click("HomePanel/PackageButton")
        if opened(page, "PackagePanel", shots, "web-package-themes.png"):
            page.click("PackagePanel/Window/TitleBar/Tab2")
            time.sleep(0.8)
            page.shot(shots, "web-package-blocks.png")
        reload_home(page)
        check(bool(play(page)), "Play starts a game")
        page.wait_for("the tasks' button", lambda: page.shown("GamePanel/DailyBonusButton"),
                      seconds=8)
        settle(page, 2)  # the button has grown in, and answers once the board may be touched
        page.click("GamePanel/DailyBonusButton")
        if opened(page, "TaskPanel", shots, "web-tasks.png"):
            page.click("TaskPanel/Window/CloseButton")
            page.wait_for("the tasks close", lambda: not page.shown("TaskPanel"))
        page.show("CashRewardPanel")
        if opened(page, "CashRewardPanel", shots, "web-cash-reward.png", wait=1.5):
            page.click("CashRewardPanel/Window/freeButton")
            time.sleep(0.8)
            page.shot(shots, "web-cash-flying.png")
            page.wait_for("the cash reward closes", lambda: not page.shown("CashRewardPanel"))
        time.sleep(3)
        page.show("ChallengePanel")
        opened(page, "ChallengePanel", shots, "web-challenge.png")
        reload_home(page)
        play(page)
        page.show("CasePanel")
        if opened(page, "CasePanel", shots, "web-case-deal.png", wait=0.8):
            time.sleep(4.5)
            page.shot(shots, "web-case-boxes.png")
            page.click("CasePanel/Window/GetCaseObj/Boxes/Box1")
            time.sleep(4)
            page.shot(shots, "web-case-win.png")
        reload_home(page)
        play(page)
        page.show("PuzzleRewardPanel")
        opened(page, "PuzzleRewardPanel", shots, "web-puzzle-reward.png")
        reload_home(page)
        play(page)
        page.show("RobloxPuzzlePanel")
        opened(page, "RobloxPuzzlePanel", shots, "web-bubble-reward.png", wait=1.5)
        page.drain_console()
        check(not page.errors, "no error in the console on the reward screens" +
              ("".join("\n       " + e for e in page.errors)))
    finally:
        driver.quit()


def start_backend(server_binary, work, origin):
    """cubeharbor-server on a free loopback port, taking the page's origin: (process, port,
    database)."""
    db = os.path.join(work, "server.db")
    with open(os.path.join(work, "server-settings.json"), "w") as f:
        json.dump({"cors_origins": [origin]}, f)
    backend = subprocess.Popen([server_binary, "--listen", "127.0.0.1:0", "--db", db,
                                "--data-dir", os.path.join(work, "server-data"),
                                "--settings", os.path.join(work, "server-settings.json")],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = None
    for line in backend.stdout:
        if "listening on" in line:
            port = line.strip().rsplit(":", 1)[-1]
            break
    return backend, port, db


def site_copy(site, work):
    """The site's files in a folder of their own, for a settings.json of its own."""
    copy = os.path.join(work, "site")
    os.mkdir(copy)
    for name in os.listdir(site):
        if name != "settings.json":
            os.symlink(os.path.abspath(os.path.join(site, name)), os.path.join(copy, name))
    return copy


def cash_out(site, server_binary, native, shots):
    """A player in a PayPal country with enough cash withdraws in the page: the address typed
    (a slip mended with backspace) and pasted from the clipboard, then the request queued in
    the save and received by the back end, the address whole only where the operator asks."""
    work = tempfile.mkdtemp(prefix="ch-web-cash-out-")
    copy = site_copy(site, work)
    pages, address = serve(copy)
    backend, port, db = start_backend(server_binary, work, address.rstrip("/"))
    driver = None
    try:
        if not check(port is not None, "cubeharbor-server starts"):
            return
        with open(os.path.join(copy, "settings.json"), "w") as f:
            json.dump({"backend_url": f"http://127.0.0.1:{port}", "paypal_country": ["US"],
                       "country": "US"}, f)
        driver = browser()
        if not put_save(driver, address, prepared_save(native, [
                "store set new_user true as bool", "store set sg_country US",
                "store set cash_number 1275 as int", "store set max_number 30 as int",
                "store set cash_isredeem_2 true as bool"])):
            return
        page = Page(driver, f"{address}?seed={SEED}")
        page.open()
        page.wait_for("the home screen", lambda: page.shown("HomePanel"))
        past_check_in(page)
        page.click("HomePanel/cashObj/CashBtn")
        if not opened(page, "WithdrawPanel_Paypal", shots, "web-cash-out.png"):
            return
        page.click("RedeemItem_Paypal1/redeemButton")
        page.wait_for("the address fields", lambda: page.shown("inputText1"))
        first = page.node("inputText1")
        check(bool(first and first.get("focused")), "the first address field has the keyboard")
        account = "player@example.com"
        page.keys("player@exampel", Keys.BACKSPACE, Keys.BACKSPACE, Keys.BACKSPACE, "ple.com")
        typed = page.wait_for("the typed address", lambda: (
            lambda n: n["text"] if n and n.get("text") == account else None)(
                page.node("inputText1")), seconds=5)
        check(typed == account, f"typing in the page fills the field, backspace mends a slip "
              f"({page.node('inputText1')})")
        page.click("inputText2")
        page.wait_for("the second field's focus", lambda: (page.node("inputText2") or {}).get(
            "focused"))
        # The system clipboard, as another program would have left it, pasted with Ctrl+V.
        driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": address.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        written = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "navigator.clipboard.writeText(arguments[0]).then(() => done(''),"
            " e => done(String(e)));", account)
        pasted = lambda: (page.node("inputText2") or {}).get("text") == account
        if check(not written, f"the test puts the address on the clipboard ({written})"):
            ActionChains(driver).key_down(Keys.CONTROL).send_keys("v").key_up(
                Keys.CONTROL).perform()
            check(bool(page.wait_for("the pasted address", pasted, seconds=5)),
                  f"Ctrl+V pastes the system clipboard into the field "
                  f"({page.node('inputText2')})")
        page.shot(shots, "web-cash-out-address.png")
        page.click("emailConfirm")
        check(bool(page.wait_for("the address panel closes",
                                 lambda: not page.shown("inputText1"))),
              "the request is confirmed")

        def report(*args):
            out = subprocess.run([server_binary, *args, "--db", db], capture_output=True,
                                 text=True).stdout
            try:
                return json.loads(out)
            except ValueError:
                return {}
        received = page.wait_for("the payout request at the server", lambda: (
            lambda r: r if r.get("payouts") else None)(report("report", "--records")),
            seconds=20)
        listed = (received or {}).get("payouts", [])
        check(len(listed) == 1 and listed[0].get("tier") == 1 and
              account not in json.dumps(received),
              f"the server received the request once, the address redacted in its report "
              f"({listed})")
        check(account in json.dumps(report("payouts")),
              "the operator's payout list has the whole address")
        page.drain_console()
        check(not page.errors, "no error in the console cashing out" +
              ("".join("\n       " + e for e in page.errors)))
    finally:
        if driver:
            driver.quit()
        backend.terminate()
        backend.wait()
        pages.terminate()
        pages.wait()


def main():
    args = sys.argv[1:]
    server_binary = native = None
    if "--server" in args:
        at = args.index("--server")
        server_binary = args[at + 1]
        del args[at:at + 2]
    if "--native" in args:
        at = args.index("--native")
        native = args[at + 1]
        del args[at:at + 2]
    site = args[0]
    shots = args[1] if len(args) > 1 else None
    server, address = serve(site)
    driver = None
    try:
        driver = browser()
        page = Page(driver, f"{address}?seed={SEED}")

        drawn = page.open()
        if drawn:
            print(f"time to the first drawn frame: {drawn:.0f} ms after navigation", flush=True)
        check(page.shown("GamePanel") and page.shown("NewUserSteps/Step1"),
              "a first visit starts the guided first game")
        first = page.board()
        check(first is not None and len(first["cubes"]) > 0 and first["score"] == 0,
              "the game reports the guided board")
        page.shot(shots, "web-guide.png")

        page.mouse_drag(page.path_of(*GUIDED_MOVES[0]))
        page.wait_for("the guide's second step", lambda: page.shown("NewUserSteps/Step2"))
        after = page.wait_for("the merge", lambda: (
            lambda b: b if b and b["score"] > 0 else None)(page.board()))
        check(bool(after) and len(after["cubes"]) == len(first["cubes"]) - 1,
              "a mouse drag merges two cubes (one cube fewer, a score)")

        page.touch_drag(page.path_of(*GUIDED_MOVES[1]))
        check(bool(page.wait_for("the guide's third step",
                                 lambda: page.shown("NewUserSteps/Step3"))),
              "a touch drag carries the next guided cube")

        check(play_guide(page, 3), "the guide ends in free play")
        # The guide's last merge made a cash cube: its cash is offered first, free.
        if page.wait_for("the guide's cash is offered", lambda: page.shown("CashRewardPanel")):
            page.click("CashRewardPanel/Window/freeButton")
            page.wait_for("the cash is collected", lambda: not page.shown("CashRewardPanel"))
            through_shop_guide(page, shots)
        look_away(page)
        settle(page, 1.5)  # the board at rest, and a save since
        page.shot(shots, "web-free-play.png")
        saved = page.board()

        driver.refresh()
        page.started()
        check(bool(page.wait_for("the home screen", lambda: page.shown("HomePanel"))),
              "a reload comes back to the home screen")
        page.shot(shots, "web-home.png")
        page.click("HomePanel/PlayButton")
        page.wait_for("the game screen", lambda: page.shown("GamePanel") and
                      not page.shown("HomePanel"))
        settle(page, 1)
        resumed = page.board()
        check(page.shown("GamePanel") and not page.shown("LevelChoosePanel"),
              "Play goes straight back into the saved game")
        check(resumed is not None and cubes(resumed) == cubes(saved),
              "the reloaded game has the saved board")

        # A tab that dies gets no pagehide: what the once-a-second save wrote must be there.
        if page.shown("GamePanel/tapToPlay"):
            page.click("GamePanel/tapToPlay")
            page.wait_for("the countdown", lambda: not page.board()["isPause"])
        page.wait_for("the up button", lambda: page.shown("GamePanel/UpButton"))
        page.click("GamePanel/UpButton")  # a rise: a board the last save has not seen
        page.wait_for("the rise", lambda: cubes(page.board()) != cubes(resumed))
        settle(page, 1.5)  # at rest, and the once-a-second save has run
        risen = page.board()
        check(cubes(risen) != cubes(resumed), "the up button raises the board")
        page.drain_console()
        game_tab = driver.current_window_handle
        driver.switch_to.new_window("tab")
        spare_tab = driver.current_window_handle
        driver.switch_to.window(game_tab)
        try:
            driver.execute_cdp_cmd("Page.crash", {})
        except Exception:
            pass  # the tab is gone; the command never answers
        driver.switch_to.window(spare_tab)
        page.open()
        page.wait_for("the home screen", lambda: page.shown("HomePanel"))
        page.click("HomePanel/PlayButton")
        page.wait_for("the game screen", lambda: page.shown("GamePanel") and
                      not page.shown("HomePanel"))
        settle(page, 1)
        again = page.board()
        check(again is not None and cubes(again) == cubes(risen),
              "after the tab crashed the game resumes from the last second's save")
        page.drain_console()
        check(not page.errors, "no error in the console" +
              ("".join("\n       " + e for e in page.errors)))
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait()
    server, address = serve(site)
    try:
        tabs(site, address, shots)
        sharp(site, address, shots)
        if native:
            screens_walk(site, address, native, shots)
    finally:
        server.terminate()
        server.wait()
    if server_binary:
        online(site, server_binary)
    if server_binary and native:
        cash_out(site, server_binary, native, shots)
    if failures:
        print(f"browser test: {len(failures)} failed", flush=True)
        return 1
    print("browser test: all passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
