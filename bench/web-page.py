#!/usr/bin/python3
"""What the browser build weighs and costs, in Debian's headless Chromium, the page served by
scripts/serve-web on 127.0.0.1 (compressed, as a host serves it):

    bench/web-page.py SITE_DIR [--json FILE]

- weight: every file of the site, raw and as sent (gzip), against 1.5 MB sent in all;
- load: a first visit on loopback until the game has loaded its first screen (<= 1.5 s),
  the same at 10 Mbit/s (20 ms latency), and a second visit (the cache revalidated) to home;
- idle: the CPU of all Chromium's processes over 10 s with the page left alone, as a share
  of one core, and what the page adds to an empty page's (<= 2 %): the guided first game
  waiting, the home screen, a paused game (the bot's saved game under the pause pop-up);
- frames: the game's own time per frame (tick, drawing, present) while the knife's pop-up
  turns its rays, and while a bot plays (<= 4 ms at the 99th percentile);
- the browser's own floor: a page that only puts a small square on a canvas 60 and 30 times
  a second (what any moving picture costs Chromium here, whatever draws it).
Prints a table; --json writes the figures for scripts/run-benchmarks.
"""
import gzip
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SITE_FILES = ["index.html", "cubeharbor.js", "cubeharbor.wasm", "cubeharbor.data", "settings.json",
              "cubeharbor.svg"]
HZ = os.sysconf("SC_CLK_TCK")


def weight(site):
    raw = sent = 0
    for name in SITE_FILES:
        path = os.path.join(site, name)
        if not os.path.exists(path):
            continue
        size = os.path.getsize(path)
        packed = path + ".gz"
        if os.path.exists(packed):
            gz = os.path.getsize(packed)
        else:
            with open(path, "rb") as f:
                gz = len(gzip.compress(f.read(), 9))
        raw += size
        sent += min(size, gz)
    return raw, sent


def serve(site):
    process = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "serve-web"), site,
                                "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return process, process.stdout.readline().split()[-1]


def browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
              "--window-size=450,800", f"--user-data-dir={profile}", "--no-first-run",
              "--autoplay-policy=no-user-gesture-required", "--disable-background-networking",
              "--disable-component-update", "--disable-sync",
              "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"]:
        options.add_argument(a)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def idle_percent(driver, seconds=10):
    pids = descendants(driver.service.process.pid)
    a = cpu_ticks(pids)
    time.sleep(seconds)
    b = cpu_ticks(descendants(driver.service.process.pid))
    return round((b - a) * 100 / HZ / seconds, 1)


# A page that only changes a 120-pixel square of a canvas the page's size, FPS times a second.
FLOOR_PAGE = """<!doctype html><body style="margin:0">
<canvas id="c" width="450" height="800" style="display:block;width:100%;height:100%"></canvas>
<script>
const ctx = document.getElementById("c").getContext("2d");
const img = ctx.createImageData(450, 800), px = new Int32Array(img.data.buffer);
let n = 0;
function step() {
  n++;
  for (let y = 300; y < 420; y++)
    for (let x = 150; x < 270; x++) px[y * 450 + x] = -16777216 | ((x * 7 + y * 3 + n * 5) & 16777215);
  ctx.putImageData(img, 0, 0, 150, 300, 120, 120);
}
if (FPS >= 60) (function f() { step(); requestAnimationFrame(f); })();
else setInterval(step, 1000 / FPS);
</script>"""


def floor_percent(driver, fps):
    driver.get("data:text/html," + urllib.parse.quote(FLOOR_PAGE.replace("FPS", str(fps))))
    time.sleep(3)
    return idle_percent(driver)


def loaded_at(driver, timeout=60):
    """Milliseconds from navigation until the game has loaded its first screen."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const until = performance.now() + arguments[0] * 1000;
        (function poll() {
          if (window.Module && Module.chFirstFrameMs && Module._ch_web_loaded()) {
            done(performance.now());
          } else if (performance.now() > until) {
            done(null);
          } else {
            requestAnimationFrame(poll);
          }
        })();""", timeout)


def call(driver, name, *args):
    types = ["string" if isinstance(a, str) else "number" for a in args]
    return driver.execute_script(
        "return Module.ccall(arguments[0], 'string', arguments[1], arguments[2])",
        name, types, list(args))


def click(driver, path):
    """A click on the node at this path (as the screens name it), if it is shown."""
    from selenium.webdriver.common.action_chains import ActionChains
    text = call(driver, "ch_web_node", path)
    node = json.loads(text) if text else None
    if not node or not node["shown"]:
        return False
    w, h = driver.execute_script(
        "const r = document.getElementById('canvas').getBoundingClientRect();"
        "return [r.width, r.height];")
    scale = w / 720
    canvas = driver.find_element("id", "canvas")
    ActionChains(driver).move_to_element_with_offset(
        canvas, int(node["x"] * scale - w / 2), int(node["y"] * scale - h / 2)).click().perform()
    return True


def frames(driver, seconds):
    driver.execute_script("Module._ch_web_frame_times_reset()")
    time.sleep(seconds)
    text = call(driver, "ch_web_frame_times")
    return json.loads(text) if text else None


def main():
    args = sys.argv[1:]
    json_path = None
    if "--json" in args:
        at = args.index("--json")
        json_path = args[at + 1]
        del args[at:at + 2]
    site = args[0] if args else "build-web/site"
    figures = {}
    figures["raw_bytes"], figures["sent_bytes"] = weight(site)
    server, address = serve(site)
    driver = None
    try:
        # A first visit: a fresh profile, the guided first game.
        profile = tempfile.mkdtemp(prefix="ch-web-bench-")
        driver = browser(profile)
        driver.set_script_timeout(90)
        driver.get(f"{address}?seed=7")
        figures["first_visit_ms"] = loaded_at(driver)
        time.sleep(3)
        figures["idle_guided_pct"] = idle_percent(driver)
        # The knife's pop-up turning its rays over the board.
        driver.get(f"{address}?seed=7")
        loaded_at(driver)
        time.sleep(1)
        driver.execute_script(
            "Module.ccall('ch_web_show', 'number', ['string'], ['New_Skill_Knife'])")
        time.sleep(1)
        figures["knife_popup_frames"] = frames(driver, 5)
        driver.quit()
        driver = None

        # A second visit on the same profile: the cache revalidated, home once the guide ends
        # (a bot plays the first game to its end, or gives up after a while).
        driver = browser(profile)
        driver.set_script_timeout(90)
        driver.get(f"{address}?seed=7&bot=greedy")
        loaded_at(driver)
        time.sleep(1)
        figures["bot_play_frames"] = frames(driver, 10)
        driver.quit()
        driver = None

        driver = browser(profile)
        driver.set_script_timeout(90)
        driver.get(f"{address}?seed=7")
        figures["second_visit_ms"] = loaded_at(driver)
        time.sleep(3)
        figures["idle_second_visit_pct"] = idle_percent(driver)
        # A paused game: Play resumes the bot's saved game (waiting for a tap), then the
        # pause pop-up over it.
        click(driver, "HomePanel/PlayButton")
        time.sleep(2)
        driver.execute_script("Module.ccall('ch_web_show', 'number', ['string'], ['PausePanel'])")
        time.sleep(3)
        figures["idle_paused_pct"] = idle_percent(driver)
        driver.get("about:blank")
        time.sleep(2)
        figures["idle_blank_page_pct"] = idle_percent(driver)
        figures["canvas_floor_60_pct"] = floor_percent(driver, 60)
        figures["canvas_floor_30_pct"] = floor_percent(driver, 30)
        driver.quit()
        driver = None

        # A first visit at 10 Mbit/s.
        driver = browser(tempfile.mkdtemp(prefix="ch-web-bench-"))
        driver.set_script_timeout(90)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 20, "downloadThroughput": 10e6 / 8,
            "uploadThroughput": 10e6 / 8})
        driver.get(f"{address}?seed=7")
        figures["first_visit_10mbit_ms"] = loaded_at(driver)
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait()

    # What the page itself costs: Chromium with an empty page costs something too.
    blank = figures.get("idle_blank_page_pct") or 0
    for key in ["idle_guided_pct", "idle_paused_pct", "idle_second_visit_pct",
                "canvas_floor_60_pct", "canvas_floor_30_pct"]:
        if figures.get(key) is not None:
            figures[key.replace("_pct", "_over_blank_pct")] = round(max(0, figures[key] - blank), 1)

    def row(name, value, goal=""):
        print(f"{name:<46} {value if value is not None else '-':>12} {goal:>10}")
    print(f"{'figure (page at 450x800)':<46} {'measured':>12} {'goal':>10}")
    row("sent in all, gzip (kB)", round(figures["sent_bytes"] / 1000), "< 1500")
    row("  raw (kB)", round(figures["raw_bytes"] / 1000))
    row("first visit on loopback to the game (ms)", figures["first_visit_ms"] and
        round(figures["first_visit_ms"]), "<= 1500")
    row("  at 10 Mbit/s (ms)", figures["first_visit_10mbit_ms"] and
        round(figures["first_visit_10mbit_ms"]))
    row("  second visit, to home (ms)", figures["second_visit_ms"] and
        round(figures["second_visit_ms"]))
    print("idle: % of a core, Chromium in all / over an empty page")
    for key, name in [("idle_guided", "guided game waiting"), ("idle_paused", "paused game"),
                      ("idle_second_visit", "home")]:
        whole, over = figures.get(key + "_pct"), figures.get(key + "_over_blank_pct")
        row(f"  {name}", f"{whole} / {over}", "<= 2")
    row("  an empty page", figures["idle_blank_page_pct"])
    for fps in [60, 30]:
        key = f"canvas_floor_{fps}"
        row(f"  only a small canvas square, {fps} a second",
            f"{figures.get(key + '_pct')} / {figures.get(key + '_over_blank_pct')}")
    for key, name in [("knife_popup_frames", "knife pop-up"), ("bot_play_frames", "bot playing")]:
        f = figures.get(key) or {}
        row(f"frame, {name}: p95 / max (ms)",
            f and f"{f['p95_ms']:.2f} / {f['max_ms']:.1f}", "p95 <= 4")
    if json_path:
        with open(json_path, "w") as f:
            json.dump(figures, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
