#include "app/sim/HtmlReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/sim/ChartLibrary.h"
#include "app/sim/Stats.h"
#include "backend/PackagedResources.h"

namespace {

using nlohmann::ordered_json;

// A distribution the page draws. `compare` names the comparison it shares (scaled: the
// comparisons are of seconds where the page shows minutes).
struct PageFigure {
    const char* id;
    const char* title;
    const char* axis;
    double (*get)(const GameFigures&);
    bool whole;  // whole numbers: one bar per value when they are few
    const char* compare;
    double scale;
};

const std::vector<PageFigure>& pageFigures() {
    static const std::vector<PageFigure> figures = {
        {"minutes", "Game length (minutes)", "virtual minutes",
         [](const GameFigures& g) { return g.minutes(); }, false, "virtual_seconds", 1.0 / 60},
        {"now_max", "Board maximum reached", "highest number made",
         [](const GameFigures& g) { return double(g.nowMax); }, true, "now_max", 1},
        {"score", "Score", "score at the end", [](const GameFigures& g) { return double(g.score); },
         true, "score", 1},
        {"gold", "Gold earned", "gold", [](const GameFigures& g) { return double(g.gold); }, true,
         "gold", 1},
        {"rises_per_minute", "Rises per minute", "rows risen per virtual minute",
         [](const GameFigures& g) { return g.risesPerMinute(); }, false, "rises_per_minute", 1},
        {"merges_per_move", "Merges per move", "merges per move of the bot",
         [](const GameFigures& g) { return g.mergesPerMove(); }, false, "merges_per_move", 1},
        {"cash_cubes", "Cash cubes met", "cash cubes collected in a game",
         [](const GameFigures& g) { return double(g.cashCubes); }, true, "cash_cubes", 1},
    };
    return figures;
}

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Three significant digits, no exponent, no trailing zeros: 1234, 12.3, 0.123.
std::string number(double x) {
    if (!std::isfinite(x)) return "-";
    const double a = std::fabs(x);
    const int decimals = a < 1e-9 ? 0 : std::clamp(2 - int(std::floor(std::log10(a))), 0, 3);
    std::string s = fmt::format("{:.{}f}", x, decimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string signedNumber(double x) {
    const std::string s = number(x);
    return (s[0] == '-' || s == "0") ? s : "+" + s;
}

std::string runName(const SimPlan& plan, const SimRun& run) {
    if (!plan.versusDocument) return run.options.bot;
    return plan.bots.size() > 1 ? fmt::format("{} {}", run.side, run.options.bot)
                                : std::string(1, run.side);
}

// Side A blue, side B orange; the second bot a lighter shade of its side's colour.
std::string runColour(const SimPlan& plan, const SimRun& run) {
    const bool second = run.options.bot != plan.bots.front();
    if (run.side == 'B') return second ? "#f5b971" : "#e8710a";
    return second ? "#8ab4f8" : "#1a63c6";
}

std::string documentName(const std::optional<std::string>& path) {
    return path ? *path : std::string("packaged LocationData.json");
}

// --- inputs -----------------------------------------------------------------------------

// The tuning a designer changes, as text, from a configuration document.
std::vector<std::pair<std::string, std::string>> tuning(const std::optional<std::string>& text) {
    std::vector<std::pair<std::string, std::string>> rows;
    const std::optional<std::string> doc = text ? text : ch::readPackagedText("LocationData");
    if (!doc) return rows;
    const ordered_json root = ordered_json::parse(*doc, nullptr, false);
    if (root.is_discarded() || !root.contains("data") || !root["data"].is_object()) return rows;
    const ordered_json& data = root["data"];
    ordered_json init;
    if (data.contains("init") && data["init"].is_string())
        init = ordered_json::parse(data["init"].get<std::string>(), nullptr, false);
    auto text_of = [](const ordered_json& j, const char* key) -> std::string {
        if (!j.is_object() || !j.contains(key)) return "-";
        return j[key].is_string() ? j[key].get<std::string>() : j[key].dump();
    };
    rows.push_back({"interval (countdown, s)", text_of(init, "interval")});
    rows.push_back({"coin_block_pro (gold cube, %)", text_of(init, "coin_block_pro")});
    rows.push_back({"cash_block_time (cash cube spacing, s)", text_of(init, "cash_block_time")});
    rows.push_back({"apple_pie (cash switch)", text_of(data, "apple_pie")});
    for (const char* key : {"saw_price", "clock_price", "revive_price", "revive_limit", "boom_cd",
                            "game_diff", "boom_alpha"})
        rows.push_back({key, text_of(init, key)});
    auto bands = [&](const char* key, auto line) {
        std::string s;
        if (init.is_object() && init.contains(key) && init[key].is_array())
            for (const ordered_json& b : init[key]) s += (s.empty() ? "" : "\n") + line(b);
        rows.push_back({key, s.empty() ? "-" : s});
    };
    bands("numCreate", [&](const ordered_json& b) {
        return fmt::format("{}-{}: m {}, n {}, p {}", text_of(b, "min"), text_of(b, "max"),
                           text_of(b, "m"), text_of(b, "n"), text_of(b, "p"));
    });
    bands("linkCreate", [&](const ordered_json& b) {
        std::string w;
        if (b.contains("weight") && b["weight"].is_array())
            for (const ordered_json& x : b["weight"])
                w += (w.empty() ? "" : "/") + (x.is_string() ? x.get<std::string>() : x.dump());
        return fmt::format("{}-{}: weights {}", text_of(b, "min"), text_of(b, "max"), w);
    });
    bands("cash_group", [&](const ordered_json& b) {
        return fmt::format("below {}: multi {}, time_multi {}", text_of(b, "max"),
                           text_of(b, "multi"), text_of(b, "time_multi"));
    });
    return rows;
}

std::string cellText(const std::string& s) {
    std::string out = escape(s);
    for (size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at))
        out.replace(at, 1, "<br>");
    return out;
}

std::string inputsSection(const SimPlan& plan) {
    const SimOptions& o = plan.options;
    std::string h = "<section class=\"card wide\"><h2>Inputs</h2><table class=\"inputs\">";
    auto row = [&](const std::string& k, const std::string& v) {
        h += fmt::format("<tr><th>{}</th><td>{}</td></tr>", escape(k), escape(v));
    };
    row("games per run", std::to_string(o.games));
    row("seed", std::to_string(o.seed));
    std::string bots;
    for (const std::string& b : plan.bots) bots += (bots.empty() ? "" : ", ") + b;
    row("bots", bots);
    row("longest game", number(o.maxMinutes) + " virtual minutes");
    row("starting level", std::to_string(o.level));
    row("skills", o.skills ? "bomb and revive used when offered" : "not used");
    row("relaunch", o.resumeEvery > 0 ? fmt::format("every {} rises", o.resumeEvery) : "never");
    row("A: configuration", documentName(o.configPath));
    if (plan.versusDocument) row("B: configuration", documentName(plan.versusPath));
    h += "</table>";

    const auto a = tuning(o.configDocument);
    const auto b = plan.versusDocument ? tuning(plan.versusDocument)
                                       : std::vector<std::pair<std::string, std::string>>{};
    if (!a.empty()) {
        h += "<h3>Tuning</h3><table class=\"tuning\"><tr><th>field</th><th>A</th>";
        if (!b.empty()) h += "<th>B</th>";
        h += "</tr>";
        for (size_t i = 0; i < a.size(); ++i) {
            const bool differs = !b.empty() && i < b.size() && b[i].second != a[i].second;
            h += fmt::format("<tr{}><th>{}</th><td>{}</td>", differs ? " class=\"differs\"" : "",
                             escape(a[i].first), cellText(a[i].second));
            if (!b.empty())
                h += fmt::format("<td>{}</td>", cellText(i < b.size() ? b[i].second : "-"));
            h += "</tr>";
        }
        h += "</table>";
        if (!b.empty()) h += "<p class=\"note\">Rows where B differs from A are marked.</p>";
    }
    return h + "</section>";
}

// --- charts -----------------------------------------------------------------------------

struct Histogram {
    std::vector<std::string> labels;
    std::vector<std::vector<double>> share;  // per run, percent of its games per bin
};

Histogram histogram(const PageFigure& f, const std::vector<SimRun>& runs) {
    double lo = INFINITY, hi = -INFINITY;
    for (const SimRun& r : runs)
        for (const GameFigures& g : r.result.games) {
            lo = std::min(lo, f.get(g));
            hi = std::max(hi, f.get(g));
        }
    Histogram h;
    if (!(lo <= hi)) {
        lo = 0;
        hi = 0;
    }
    double width = 1, start = lo;
    int bins = 1;
    if (f.whole && hi - lo <= 30) {
        bins = int(hi - lo) + 1;
    } else if (hi > lo) {
        const double raw = (hi - lo) / 24;
        const double magnitude = std::pow(10, std::floor(std::log10(raw)));
        for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            width = step * magnitude;
            if (width >= raw) break;
        }
        if (f.whole) width = std::max(1.0, std::ceil(width));
        start = std::floor(lo / width) * width;
        bins = int(std::floor((hi - start) / width)) + 1;
    }
    for (int i = 0; i < bins; ++i) {
        const double from = start + i * width;
        if (f.whole && width == 1) {
            h.labels.push_back(number(from));
        } else {
            h.labels.push_back(number(from) + "-" + number(from + width));
        }
    }
    for (const SimRun& r : runs) {
        std::vector<double> count(size_t(bins), 0);
        for (const GameFigures& g : r.result.games) {
            const int bin = std::clamp(int(std::floor((f.get(g) - start) / width)), 0, bins - 1);
            count[size_t(bin)] += 1;
        }
        const double n = std::max<size_t>(1, r.result.games.size());
        for (double& c : count) c = std::round(c / n * 1000) / 10;
        h.share.push_back(count);
    }
    return h;
}

std::string percentilesTable(const SimPlan& plan, const std::vector<SimRun>& runs,
                             const PageFigure& f) {
    std::string h =
        "<table class=\"stats\"><tr><th></th><th>p10</th><th>median</th><th>p90</th>"
        "<th>mean</th></tr>";
    for (const SimRun& r : runs) {
        std::vector<double> v;
        for (const GameFigures& g : r.result.games) v.push_back(f.get(g));
        h += fmt::format(
            "<tr><th><span class=\"swatch\" style=\"background:{}\"></span>{}</th><td>{}</td>"
            "<td>{}</td><td>{}</td><td>{}</td></tr>",
            runColour(plan, r), escape(runName(plan, r)), number(percentile(v, 0.1)),
            number(percentile(v, 0.5)), number(percentile(v, 0.9)), number(mean(v)));
    }
    return h + "</table>";
}

// "clearly higher" only when the whole interval is above zero.
std::string verdict(const Comparison& c) {
    if (c.low > 0) return "<td class=\"up\">B higher</td>";
    if (c.high < 0) return "<td class=\"down\">B lower</td>";
    return "<td class=\"same\">no clear difference</td>";
}

std::string comparisonRows(const std::vector<Comparison>& cs, const char* key, double scale,
                           const std::string& title) {
    for (const Comparison& c : cs) {
        if (c.key != key) continue;
        return fmt::format(
            "<tr><th>{}</th><td>{}</td><td>{}</td><td>{}</td><td>[{}, {}]</td>{}</tr>",
            escape(title), number(c.a * scale), number(c.b * scale),
            signedNumber(c.difference * scale), signedNumber(c.low * scale),
            signedNumber(c.high * scale), verdict(c));
    }
    return "";
}

const char* kComparisonHead =
    "<tr><th></th><th>A mean</th><th>B mean</th><th>B - A</th><th>95% interval</th>"
    "<th></th></tr>";

}  // namespace

std::string reportHtmlUnavailable() {
    if (chartLibrary().empty())
        return "this build has no chart library (install libjs-chart.js and build again)";
    return "";
}

std::string reportHtml(const SimPlan& plan, const SimOutcome& outcome) {
    const std::vector<SimRun>& runs = outcome.runs;
    // Comparisons per bot, A's run against B's.
    std::vector<std::vector<Comparison>> comparisons;
    if (plan.versusDocument)
        for (size_t i = 0; i < plan.bots.size(); ++i)
            comparisons.push_back(
                compareRuns(runs[i], runs[i + plan.bots.size()], comparisonSeed(plan)));

    ordered_json charts = ordered_json::array();
    std::string body;
    body += inputsSection(plan);

    if (!comparisons.empty()) {
        body += "<section class=\"card wide\"><h2>B against A</h2><table class=\"compare\">";
        body += kComparisonHead;
        for (size_t b = 0; b < plan.bots.size(); ++b) {
            body += fmt::format("<tr class=\"group\"><th colspan=\"6\">{} bot</th></tr>",
                                escape(plan.bots[b]));
            for (const PageFigure& f : pageFigures())
                body += comparisonRows(comparisons[b], f.compare, f.scale, f.title);
            body += comparisonRows(comparisons[b], "game_over_share", 100,
                                   "Games ended by game over (%)");
        }
        body += fmt::format(
            "</table><p class=\"note\">Every game is played under A and under B "
            "with the same seed. Interval: {}.</p></section>",
            escape(comparisonMethod()));
    }

    for (const PageFigure& f : pageFigures()) {
        const Histogram h = histogram(f, runs);
        ordered_json chart;
        chart["id"] = f.id;
        chart["kind"] = "bar";
        chart["x"] = f.axis;
        chart["labels"] = h.labels;
        ordered_json sets = ordered_json::array();
        for (size_t r = 0; r < runs.size(); ++r)
            sets.push_back({{"label", runName(plan, runs[r])},
                            {"colour", runColour(plan, runs[r])},
                            {"data", h.share[r]}});
        chart["datasets"] = sets;
        charts.push_back(chart);
        body += fmt::format(
            "<section class=\"card\"><h2>{}</h2><div class=\"chart\"><canvas id=\"chart-{}\">"
            "</canvas></div>{}",
            escape(f.title), f.id, percentilesTable(plan, runs, f));
        if (!comparisons.empty()) {
            body += "<table class=\"compare\">";
            body += kComparisonHead;
            for (size_t b = 0; b < plan.bots.size(); ++b)
                body += comparisonRows(comparisons[b], f.compare, f.scale,
                                       plan.bots.size() > 1 ? "B - A, " + plan.bots[b] : "B - A");
            body += "</table>";
        }
        body += "</section>";
    }

    // How the games ended.
    {
        const char* kinds[] = {"game_over", "time_limit", "crashed"};
        const char* names[] = {"game over", "time limit", "crashed"};
        bool anyCrash = false;
        for (const SimRun& r : runs)
            for (const GameFigures& g : r.result.games) anyCrash |= g.ended == "crashed";
        const size_t shown = anyCrash ? 3 : 2;
        ordered_json chart;
        chart["id"] = "ended";
        chart["kind"] = "bar";
        chart["x"] = "how the game ended";
        chart["labels"] = std::vector<std::string>(names, names + shown);
        ordered_json sets = ordered_json::array();
        std::string table = "<table class=\"stats\"><tr><th></th>";
        for (size_t k = 0; k < shown; ++k) table += fmt::format("<th>{}</th>", names[k]);
        table += "</tr>";
        for (const SimRun& r : runs) {
            std::vector<double> share;
            table += fmt::format(
                "<tr><th><span class=\"swatch\" style=\"background:{}\"></span>"
                "{}</th>",
                runColour(plan, r), escape(runName(plan, r)));
            for (size_t k = 0; k < shown; ++k) {
                int n = 0;
                for (const GameFigures& g : r.result.games) n += g.ended == kinds[k] ? 1 : 0;
                const double pct =
                    r.result.games.empty() ? 0 : 100.0 * n / double(r.result.games.size());
                share.push_back(std::round(pct * 10) / 10);
                table += fmt::format("<td>{} ({}%)</td>", n, number(pct));
            }
            table += "</tr>";
            sets.push_back(
                {{"label", runName(plan, r)}, {"colour", runColour(plan, r)}, {"data", share}});
        }
        chart["datasets"] = sets;
        charts.push_back(chart);
        body += fmt::format(
            "<section class=\"card\"><h2>How games ended</h2><div class=\"chart\"><canvas "
            "id=\"chart-ended\"></canvas></div>{}</table></section>",
            table);
    }

    // Broken board rules, which make every figure above suspect.
    {
        int total = 0;
        for (const SimRun& r : runs) total += r.result.violations;
        body += fmt::format("<section class=\"card wide{}\"><h2>Board rules broken: {}</h2>",
                            total > 0 ? " alarm" : "", total);
        if (total > 0) {
            body += "<ul>";
            for (const SimRun& r : runs)
                for (const std::string& v : r.result.firstViolations)
                    body += fmt::format("<li>{}: {}</li>", escape(runName(plan, r)), escape(v));
            body += "</ul>";
        } else {
            body += "<p class=\"note\">Every board at rest kept the rules.</p>";
        }
        body += "</section>";
    }

    ordered_json data;
    data["charts"] = charts;
    std::string dataText = data.dump();
    // Inside a script element "</" would end it.
    for (size_t at = dataText.find("</"); at != std::string::npos; at = dataText.find("</", at))
        dataText.replace(at, 2, "<\\/");

    std::string page;
    page += R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Cube Harbor simulator report</title>
<style>
body{font:14px/1.4 "DejaVu Sans",sans-serif;margin:0;background:#f3f5f8;color:#1d2430}
header{background:#1d2b44;color:#fff;padding:18px 28px}
header h1{margin:0;font-size:22px} header p{margin:4px 0 0;color:#c9d3e3}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(520px,1fr));gap:18px;padding:18px 28px}
.card{background:#fff;border-radius:8px;box-shadow:0 1px 3px rgba(0,0,0,.12);padding:14px 18px}
.card.wide{grid-column:1/-1} .card.alarm{border-left:6px solid #c62828}
h2{font-size:17px;margin:0 0 10px} h3{font-size:15px;margin:14px 0 6px}
.chart{position:relative;height:260px}
table{border-collapse:collapse;margin-top:10px;font-variant-numeric:tabular-nums}
th,td{padding:3px 10px;text-align:right;border-bottom:1px solid #e3e7ee;vertical-align:top}
th:first-child{text-align:left} table.inputs td,table.tuning td,table.tuning th{text-align:left}
tr.group th{background:#eef2f8;text-align:left}
tr.differs{background:#fff3cd}
td.up{color:#1b7f3b;font-weight:bold} td.down{color:#b3261e;font-weight:bold} td.same{color:#6b7280}
.swatch{display:inline-block;width:11px;height:11px;border-radius:2px;margin-right:6px}
.note{color:#5b6575;font-size:12px}
#render-status{color:#8a93a3;font-size:11px;padding:0 28px 18px}
</style>
<script>
// Any script error, also one in the chart library, lands in the status element.
window.reportErrors = [];
window.reportError = function (text) {
  window.reportErrors.push(text);
  var status = document.getElementById('render-status');
  if (status && status.dataset.done === 'yes') status.dataset.errors = window.reportErrors.join(' | ');
};
window.addEventListener('error', function (e) { window.reportError(String(e.message || e)); });
(function () {
  var original = console.error;
  console.error = function () {
    window.reportError(Array.prototype.join.call(arguments, ' '));
    original.apply(console, arguments);
  };
})();
</script>
<script>
)";
    page += chartLibrary();
    page += R"(
</script>
</head><body>
<header><h1>Cube Harbor simulator report</h1><p>)";
    int games = 0;
    for (const SimRun& r : runs) games += static_cast<int>(r.result.games.size());
    page += escape(fmt::format("{} games: {} run{} of {} games each", games, runs.size(),
                               runs.size() == 1 ? "" : "s", plan.options.games));
    page += "</p></header>\n<main>\n";
    page += body;
    page +=
        "\n</main>\n<div id=\"render-status\" data-done=\"no\" data-drawn=\"0\" data-expected=\"";
    page += std::to_string(charts.size());
    page += "\" data-errors=\"\"></div>\n<script type=\"application/json\" id=\"report-data\">";
    page += dataText;
    page += R"(</script>
<script>
(function () {
  var status = document.getElementById('render-status');
  var drawn = 0;
  function inked(canvas) {
    var d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (var i = 3; i < d.length; i += 4) if (d[i] !== 0) return true;
    return false;
  }
  try {
    var data = JSON.parse(document.getElementById('report-data').textContent);
    data.charts.forEach(function (c) {
      var canvas = document.getElementById('chart-' + c.id);
      new Chart(canvas, {
        type: c.kind,
        data: {
          labels: c.labels,
          datasets: c.datasets.map(function (s) {
            return {label: s.label, data: s.data, backgroundColor: s.colour, borderWidth: 0,
                    categoryPercentage: 0.9, barPercentage: 1.0};
          })
        },
        options: {
          animation: false, responsive: true, maintainAspectRatio: false,
          plugins: {legend: {position: 'top'},
                    tooltip: {callbacks: {label: function (i) {
                      return i.dataset.label + ': ' + i.formattedValue + '% of games'; }}}},
          scales: {x: {title: {display: true, text: c.x}},
                   y: {beginAtZero: true, title: {display: true, text: '% of games'}}}
        }
      });
      if (inked(canvas)) drawn++;
    });
  } catch (e) {
    window.reportError(String(e && e.stack || e));
  }
  status.dataset.drawn = String(drawn);
  status.dataset.errors = window.reportErrors.join(' | ');
  status.dataset.done = 'yes';
  status.textContent = drawn + ' of ' + status.dataset.expected + ' charts drawn' +
      (window.reportErrors.length ? '; errors: ' + status.dataset.errors : '');
})();
</script>
</body></html>
)";
    return page;
}
