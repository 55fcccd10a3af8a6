/*
 * Builds the report as one HTML string. Each section function appends its markup to page.body, in
 * the order reportHtml calls them, and hands its chart configurations to the page. Only when every
 * section has been added does reportHtml collect the charts as JSON and fill the markers of the
 * page template. Figures are drawn per run, and all lists of shares follow the order of page.runs.
 */
#include "app/sim/HtmlReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "app/sim/ChartLibrary.h"
#include "app/sim/ReportKit.h"
#include "app/sim/ReportPage.h"
#include "app/sim/Stats.h"

namespace report {

namespace {

// Each inner vector of share has one entry per label, in the same order.
struct Histogram {
    std::vector<std::string> labels;
    std::vector<std::vector<double>> share;  // per run, percent of its games per bin
};

// The bins are laid out over the values of all runs together, so that bars at the same place mean
// the same range in each run.
Histogram histogram(const PageFigure& f, const std::vector<SimRun>& runs) {
    double lo = INFINITY, hi = -INFINITY;
    for (const SimRun& r : runs)
        for (const GameFigures& g : r.result.games) {
            lo = std::min(lo, f.get(g));
            hi = std::max(hi, f.get(g));
        }
    Histogram h;
    // Without any games lo is still above hi. Setting both to 0 leaves one bin that nothing falls
    // into.
    if (!(lo <= hi)) {
        lo = 0;
        hi = 0;
    }
    double width = 1, start = lo;
    int bins = 1;
    // Whole numbers over a short range get a bin per value: 3 to 9 makes 7 bins.
    if (f.whole && hi - lo <= 30) {
        bins = int(hi - lo) + 1;
    } else if (hi > lo) {
        // Aims at about 24 bins, then rounds the width up to 1, 2, 2.5, 5 or 10 times a power of
        // ten. From 0 to 100 the raw width is 4.17, which becomes 5 and gives 21 bins.
        const double raw = (hi - lo) / 24;
        const double magnitude = std::pow(10, std::floor(std::log10(raw)));
        for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            width = step * magnitude;
            if (width >= raw) break;
        }
        // Whole figures need whole widths: a range of 55 gives 2.5, raised to 3.
        if (f.whole) width = std::max(1.0, std::ceil(width));
        // Starts on a multiple of the width at or below lo, so the labels are round numbers. The
        // extra bin below takes hi when it falls exactly on an edge.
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
            // The clamp keeps the index inside count should floating-point division land just past
            // either end.
            const int bin = std::clamp(int(std::floor((f.get(g) - start) / width)), 0, bins - 1);
            count[size_t(bin)] += 1;
        }
        // A run without games divides by 1 and shows zeros. The rounding keeps one decimal: 1 game
        // of 3 is 33.3.
        const double n = std::max<size_t>(1, r.result.games.size());
        for (double& c : count) c = std::round(c / n * 1000) / 10;
        h.share.push_back(count);
    }
    return h;
}

// share must hold one vector per run of the page, in the same order, each as long as labels.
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

// Works on the games' own values, not on the bins, so the bin width does not affect these numbers.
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

// Gives the row for the first comparison with the figure's key, or an empty string if there is
// none, so the caller can append the result either way. The verdict comes from the unscaled
// comparison; the scale only changes the numbers printed.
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
            // page.comparisons is indexed by bot, so it must hold an entry for each of plan.bots,
            // in that order. The bot is named only when there are several to tell apart.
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
    // The two arrays run in parallel: kinds is matched against the game's ended value, names is
    // what the reader sees. "crashed" must stay last, because the column is dropped by showing
    // only the first two.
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
            // With 3 of 8 games this is 37.5. A run without games shows 0 and avoids the division.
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
    // The heading counts violations over all runs, while the list prints the messages in
    // firstViolations, so the two need not agree in number.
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

}  // namespace

}  // namespace report

// Answers why no report can be made, or an empty string when one can.
std::string reportHtmlUnavailable() {
    if (chartLibrary().empty())
        return "this build has no chart library (install libjs-chart.js and build again)";
    return "";
}

// The sections stand on the page in the order of these calls.
std::string reportHtml(const SimPlan& plan, const SimOutcome& outcome) {
    using namespace report;
    Page page(plan, outcome);
    page.body += warningsSection(page);
    addVersusSection(page);
    addSweepSection(page);
    if (plan.options.days == 0) addCurvesSection(page);
    addDaysSection(page);
    // A sweep's runs are many: its figures are drawn against the value instead. Days have
    // no endings of their own.
    if (!plan.sweep) {
        addDistributions(page);
        if (plan.options.days == 0) addEndings(page);
    }
    page.body += rulesSection(page);
    page.body += inputsSection(page);
    page.body += howToReadSection(page);

    // Must come after the last section, since the sections are what add the charts.
    ordered_json data;
    data["charts"] = page.charts();
    // In a JSON string an escaped slash reads back as a plain slash, so the replacement below
    // leaves the data's meaning unchanged.
    std::string dataText = data.dump();
    // Inside a script element "</" would end it.
    for (size_t at = dataText.find("</"); at != std::string::npos; at = dataText.find("</", at))
        dataText.replace(at, 2, "<\\/");

    // Stays empty for a run that was not stopped, and its marker is then replaced by nothing.
    std::string title;
    if (!outcome.stopped.empty()) title = "<span class=\"partial\">partial</span>";
    const size_t played = outcome.runs.empty() ? 0 : outcome.runs.front().result.games.size();
    std::string what;
    if (plan.sweep)
        what =
            fmt::format("sweep of {} over {} values", plan.sweep->field, plan.sweep->values.size());
    else if (plan.versusDocument)
        what = fmt::format("{} against {}", page.nameB(), page.nameA());
    else
        what = documentName(plan.options.configPath);
    // Escaped once as a whole, because names of documents may hold characters that mean something
    // in HTML. A stopped run reads like "2 runs of 40 games each (100 asked for)".
    const std::string summary = escape(
        fmt::format("{}: {} run{} of {} games each{}", what, outcome.runs.size(),
                    outcome.runs.size() == 1 ? "" : "s", played,
                    outcome.stopped.empty() ? std::string()
                                            : fmt::format(" ({} asked for)", plan.options.games)));
    // The page's frame is app/sim/ReportPage.html: its markers are filled in the order they
    // stand, each once, and nothing filled in is searched again.
    const std::string_view frame = reportPageTemplate();
    // The order here must match the template: the search only goes forward, so a marker standing
    // before its predecessor would not be found and would stay in the page.
    const std::pair<std::string_view, std::string> fills[] = {
        {"/*{{CHART_LIBRARY}}*/", std::string(chartLibrary())},
        {"{{PARTIAL}}", title},
        {"{{SUMMARY}}", summary},
        {"{{BODY}}", page.body},
        {"{{CHART_COUNT}}", std::to_string(page.charts().size())},
        {"{{DATA}}", dataText},
    };
    std::string html;
    size_t from = 0;
    for (const auto& [marker, with] : fills) {
        const size_t at = frame.find(marker, from);
        // A missing marker leaves from where it was, so the later ones can still be found.
        if (at == std::string_view::npos) continue;
        html.append(frame.substr(from, at - from));
        // Goes to html while the search stays in frame, so a marker's text inside a filled-in
        // value remains plain text.
        html += with;
        from = at + marker.size();
    }
    // The rest of the template after the last marker found.
    html.append(frame.substr(from));
    return html;
}
