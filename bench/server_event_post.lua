-- wrk script: every request is one event-log post, as the game sends it, on kept-alive
-- connections. At the end it prints one machine-readable line with the figures.
wrk.method = "POST"
wrk.path = "/api/client/log"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "gameCode=21007&userId=100001&version=1.2.0&channel=GooglePlay&operateId=1102" ..
           "&params1=12&params2=184&params3=5400"

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local e = summary.errors
  io.write(string.format(
    "RESULT requests=%d seconds=%.2f rps=%.0f connect=%d read=%d write=%d status=%d timeout=%d " ..
    "p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
    summary.requests, seconds, summary.requests / seconds, e.connect, e.read, e.write,
    e.status, e.timeout, latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000))
end
