#include "app/sim/HtmlReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/sim/ChartLibrary.h"
#include "app/sim/ReportKit.h"
#include "app/sim/Stats.h"

namespace report {

namespace {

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

ordered_json barChart(const Page& page, const std::string& axis,
                      const std::vector<std::string>& labels,
                      const std::vector<std::vector<double>>& share) {
    ordered_json sets = ordered_json::array();
    for (size_t r = 0; r < page.runs.size(); ++r)
        sets.push_back({{"label", page.runName(page.runs[r])},
                        {"data", share[r]},
                        {"backgroundColor", page.runColour(page.runs[r])},
                        {"borderWidth", 0},
                        {"categoryPercentage", 0.9},
                        {"barPercentage", 1.0}});
    ordered_json config;
    config["type"] = "bar";
    config["data"] = {{"labels", labels}, {"datasets", sets}};
    config["options"] = {
        {"scales",
         {{"x", {{"title", {{"display", true}, {"text", axis}}}}},
          {"y", {{"beginAtZero", true}, {"title", {{"display", true}, {"text", "% of games"}}}}}}}};
    return config;
}

std::string percentilesTable(const Page& page, const PageFigure& f) {
    std::string h =
        "<table class=\"stats\"><tr><th></th><th>p10</th><th>median</th><th>p90</th>"
        "<th>mean</th></tr>";
    for (const SimRun& r : page.runs) {
        std::vector<double> v;
        for (const GameFigures& g : r.result.games) v.push_back(f.get(g));
        h += fmt::format(
            "<tr><th><span class=\"swatch\" style=\"background:{}\"></span>{}</th><td>{}</td>"
            "<td>{}</td><td>{}</td><td>{}</td></tr>",
            page.runColour(r), escape(page.runName(r)), number(percentile(v, 0.1)),
            number(percentile(v, 0.5)), number(percentile(v, 0.9)), number(mean(v)));
    }
    return h + "</table>";
}

std::string comparisonRow(const std::vector<Comparison>& cs, const PageFigure& f,
                          const std::string& title) {
    for (const Comparison& c : cs) {
        if (c.key != f.compare) continue;
        const Verdict v = verdictOf(c);
        return fmt::format(
            "<tr><th>{}</th><td>{}</td><td>{}</td><td>{}</td><td>[{}, {}]</td>"
            "<td class=\"{}\">{}</td></tr>",
            escape(title), number(c.a * f.scale), number(c.b * f.scale),
            signedNumber(c.difference * f.scale), signedNumber(c.low * f.scale),
            signedNumber(c.high * f.scale), verdictClass(v), verdictName(v));
    }
    return "";
}

void addDistributions(Page& page) {
    for (const PageFigure& f : pageFigures()) {
        if (!f.distribution) continue;
        const Histogram h = histogram(f, page.runs);
        std::string card =
            fmt::format("<section class=\"card\"><h2>{}</h2>{}{}", escape(titleWithSense(f)),
                        page.chart(f.id, barChart(page, f.axis, h.labels, h.share), "share"),
                        percentilesTable(page, f));
        if (!page.comparisons.empty()) {
            card +=
                "<table class=\"compare\"><tr><th></th><th>A mean</th><th>B mean</th><th>B - "
                "A</th><th>95% interval</th><th></th></tr>";
            for (size_t b = 0; b < page.plan.bots.size(); ++b)
                card += comparisonRow(
                    page.comparisons[b], f,
                    page.plan.bots.size() > 1 ? "B - A, " + page.plan.bots[b] : "B - A");
            card += "</table>";
        }
        page.body += card + "</section>";
    }
}

void addEndings(Page& page) {
    const char* kinds[] = {"game_over", "time_limit", "crashed"};
    const char* names[] = {"game over", "time limit", "crashed"};
    bool anyCrash = false;
    for (const SimRun& r : page.runs)
        for (const GameFigures& g : r.result.games) anyCrash |= g.ended == "crashed";
    const size_t shown = anyCrash ? 3 : 2;
    std::vector<std::vector<double>> shares;
    std::string table = "<table class=\"stats\"><tr><th></th>";
    for (size_t k = 0; k < shown; ++k) table += fmt::format("<th>{}</th>", names[k]);
    table += "</tr>";
    for (const SimRun& r : page.runs) {
        std::vector<double> share;
        table +=
            fmt::format("<tr><th><span class=\"swatch\" style=\"background:{}\"></span>{}</th>",
                        page.runColour(r), escape(page.runName(r)));
        for (size_t k = 0; k < shown; ++k) {
            int n = 0;
            for (const GameFigures& g : r.result.games) n += g.ended == kinds[k] ? 1 : 0;
            const double pct =
                r.result.games.empty() ? 0 : 100.0 * n / double(r.result.games.size());
            share.push_back(std::round(pct * 10) / 10);
            table += fmt::format("<td>{} ({}%)</td>", n, number(pct));
        }
        table += "</tr>";
        shares.push_back(share);
    }
    page.body +=
        fmt::format("<section class=\"card\"><h2>How games ended</h2>{}{}</table></section>",
                    page.chart("ended",
                               barChart(page, "how the game ended",
                                        std::vector<std::string>(names, names + shown), shares),
                               "share"),
                    table);
}

// Broken board rules, which make every figure above suspect.
std::string rulesSection(const Page& page) {
    int total = 0;
    for (const SimRun& r : page.runs) total += r.result.violations;
    std::string h = fmt::format("<section class=\"card wide{}\"><h2>Board rules broken: {}</h2>",
                                total > 0 ? " alarm" : "", total);
    if (total > 0) {
        h += "<ul>";
        for (const SimRun& r : page.runs)
            for (const std::string& v : r.result.firstViolations)
                h += fmt::format("<li>{}: {}</li>", escape(page.runName(r)), escape(v));
        h += "</ul>";
    } else {
        h += "<p class=\"note\">Every board at rest kept the rules.</p>";
    }
    return h + "</section>";
}

const char* kHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Cube Harbor simulator report</title>
<style>
body{font:14px/1.4 "DejaVu Sans",sans-serif;margin:0;background:#f3f5f8;color:#1d2430}
header{background:#1d2b44;color:#fff;padding:18px 28px}
header h1{margin:0;font-size:22px} header p{margin:4px 0 0;color:#c9d3e3}
header .partial{display:inline-block;background:#c62828;color:#fff;font-weight:bold;padding:2px 8px;border-radius:4px;margin-left:10px;font-size:14px}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(560px,1fr));gap:18px;padding:18px 28px}
.card{background:#fff;border-radius:8px;box-shadow:0 1px 3px rgba(0,0,0,.12);padding:14px 18px;min-width:0}
.card.wide{grid-column:1/-1} .card.alarm{border-left:6px solid #c62828}
.card.warn{border-left:6px solid #e8a10a;background:#fffaf0}
h2{font-size:17px;margin:0 0 10px} h3{font-size:15px;margin:14px 0 6px}
.chart{position:relative;height:260px}
.split{display:grid;grid-template-columns:minmax(0,9fr) minmax(0,11fr);gap:18px;align-items:start} .split>div{overflow-x:auto}
table{border-collapse:collapse;margin-top:10px;font-variant-numeric:tabular-nums}
th,td{padding:3px 10px;text-align:right;border-bottom:1px solid #e3e7ee;vertical-align:top}
th:first-child{text-align:left} table.inputs td,table.tuning td,table.tuning th{text-align:left}
td.hint{color:#5b6575} .split table{font-size:13px} .range{color:#5b6575;font-size:12px;white-space:nowrap}
tr.group th{background:#eef2f8;text-align:left}
tr.differs{background:#fff3cd} tr.unread th,tr.unread td{color:#9aa3b0}
.better{color:#1b7f3b;font-weight:bold} .worse{color:#c62828;font-weight:bold}
.changed{color:#6a4fb3;font-weight:bold} .same{color:#6b7280}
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

const char* kDraw = R"(</script>
<script>
(function () {
  var status = document.getElementById('render-status');
  var drawn = 0;
  function inked(canvas) {
    var d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (var i = 3; i < d.length; i += 4) if (d[i] !== 0) return true;
    return false;
  }
  function pct(x) { return (x > 0 ? '+' : '') + Math.round(x * 10) / 10 + '%'; }
  var tooltips = {
    share: function (i) { return i.dataset.label + ': ' + i.formattedValue + '% of games'; },
    plain: function (i) { return i.dataset.label + ': ' + i.formattedValue; },
    survival: function (i) { return i.dataset.label + ': ' + i.formattedValue + '% still going'; },
    change: function (i) {
      if (i.dataset.estimate) return 'B - A: ' + pct((i.raw[0] + i.raw[1]) / 2);
      return 'interval ' + pct(i.raw[0]) + ' to ' + pct(i.raw[1]);
    },
    progression: function (i) {
      var r = i.dataset.reached ? i.dataset.reached[i.dataIndex] : null;
      return i.dataset.label + ': ' + i.formattedValue + (r === null ? '' : ' (' + r + '% of games got there)');
    }
  };
  try {
    Chart.defaults.font.family = '"DejaVu Sans", sans-serif';
    Chart.defaults.font.size = 13;
    Chart.defaults.color = '#1d2430';
    var data = JSON.parse(document.getElementById('report-data').textContent);
    data.charts.forEach(function (c) {
      var canvas = document.getElementById('chart-' + c.id);
      var config = c.config;
      var options = config.options = config.options || {};
      options.animation = false;
      options.responsive = true;
      options.maintainAspectRatio = false;
      var plugins = options.plugins = options.plugins || {};
      plugins.legend = {position: 'top', labels: {boxWidth: 14, filter: function (item, d) {
        return !d.datasets[item.datasetIndex].hideInLegend; }}};
      plugins.tooltip = {callbacks: {label: tooltips[c.tooltip] || tooltips.plain}};
      new Chart(canvas, config);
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

}  // namespace

}  // namespace report

std::string reportHtmlUnavailable() {
    if (chartLibrary().empty())
        return "this build has no chart library (install libjs-chart.js and build again)";
    return "";
}

std::string reportHtml(const SimPlan& plan, const SimOutcome& outcome) {
    using namespace report;
    Page page(plan, outcome);
    page.body += warningsSection(page);
    addVersusSection(page);
    addSweepSection(page);
    addCurvesSection(page);
    // A sweep's runs are many: its figures are drawn against the value instead.
    if (!plan.sweep) {
        addDistributions(page);
        addEndings(page);
    }
    page.body += rulesSection(page);
    page.body += inputsSection(page);
    page.body += howToReadSection(page);

    ordered_json data;
    data["charts"] = page.charts();
    std::string dataText = data.dump();
    // Inside a script element "</" would end it.
    for (size_t at = dataText.find("</"); at != std::string::npos; at = dataText.find("</", at))
        dataText.replace(at, 2, "<\\/");

    std::string html = kHead;
    html += chartLibrary();
    html += "\n</script>\n</head><body>\n<header><h1>Cube Harbor simulator report";
    if (!outcome.stopped.empty()) html += "<span class=\"partial\">partial</span>";
    html += "</h1><p>";
    const size_t played = outcome.runs.empty() ? 0 : outcome.runs.front().result.games.size();
    std::string what;
    if (plan.sweep)
        what =
            fmt::format("sweep of {} over {} values", plan.sweep->field, plan.sweep->values.size());
    else if (plan.versusDocument)
        what = fmt::format("{} against {}", page.nameB(), page.nameA());
    else
        what = documentName(plan.options.configPath);
    html += escape(fmt::format("{}: {} run{} of {} games each{}", what, outcome.runs.size(),
                               outcome.runs.size() == 1 ? "" : "s", played,
                               outcome.stopped.empty()
                                   ? std::string()
                                   : fmt::format(" ({} asked for)", plan.options.games)));
    html += "</p></header>\n<main>\n";
    html += page.body;
    html +=
        "\n</main>\n<div id=\"render-status\" data-done=\"no\" data-drawn=\"0\" data-expected=\"";
    html += std::to_string(page.charts().size());
    html += "\" data-errors=\"\"></div>\n<script type=\"application/json\" id=\"report-data\">";
    html += dataText;
    html += kDraw;
    return html;
}
