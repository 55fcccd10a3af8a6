#!/usr/bin/python3
"""scripts/serve-web sends the page as a host should: the gzip copy to a browser that takes it
(Content-Encoding, Vary), the wasm type, the plain file to one that does not, and a 304 for a
file the browser already has (ETag).

    tests/web/serve_check.py SITE_DIR
"""
import gzip
import http.client
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def get(port, path, headers):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request("GET", path, headers=headers)
    r = c.getresponse()
    body = r.read()
    c.close()
    return r, body


def main():
    site = sys.argv[1]
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "serve-web"), site,
                               "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(server.stdout.readline().strip().rsplit(":", 1)[-1].rstrip("/"))
        with open(os.path.join(site, "cubeharbor.wasm"), "rb") as f:
            wasm = f.read()
        r, body = get(port, "/cubeharbor.wasm", {"Accept-Encoding": "gzip, deflate, br"})
        check(r.status == 200 and r.getheader("Content-Encoding") == "gzip" and
              gzip.decompress(body) == wasm, "the code goes compressed to a browser that takes it")
        check(r.getheader("Content-Type") == "application/wasm", "the code as application/wasm")
        check("Accept-Encoding" in (r.getheader("Vary") or ""), "caches are told it varies")
        tag = r.getheader("ETag")
        r2, body2 = get(port, "/cubeharbor.wasm", {"Accept-Encoding": "gzip", "If-None-Match": tag})
        check(r2.status == 304 and not body2, "a file the browser has is not sent again (304)")
        r3, body3 = get(port, "/cubeharbor.wasm", {})
        check(r3.status == 200 and r3.getheader("Content-Encoding") is None and body3 == wasm,
              "the plain file to a browser that takes no gzip")
        r4, _ = get(port, "/", {"Accept-Encoding": "gzip"})
        check(r4.status == 200 and (r4.getheader("Content-Type") or "").startswith("text/html") and
              r4.getheader("Cache-Control") == "no-cache", "the page itself, checked at each visit")
        r5, _ = get(port, "/no-such-file", {})
        check(r5.status == 404, "a missing file is a 404")
    finally:
        server.terminate()
        server.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
