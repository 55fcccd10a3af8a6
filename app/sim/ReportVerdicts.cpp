// The page's verdicts: what to read first, B against A figure by figure, and a sweep's
// figures against the swept value.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/sim/ConfigFields.h"
#include "app/sim/Curves.h"
#include "app/sim/ReportKit.h"
#include "backend/PackagedResources.h"

namespace report {

namespace {

// Gives null when the list lacks the key, which callers take as a figure to leave out. The pointer
// leads into cs and is good only while that list lives.
const Comparison* find(const std::vector<Comparison>& cs, const char* key) {
    for (const Comparison& c : cs)
        if (c.key == key) return &c;
    return nullptr;
}

// Returns markup, the change above its interval, so callers must not escape it. A comparison with
// no percentage shows "-".
std::string percentText(const std::optional<PercentChange>& p) {
    if (!p) return "-";
    return fmt::format("{}%<br><span class=\"range\">[{}, {}]</span>", signedNumber(p->change),
                       signedNumber(p->low), signedNumber(p->high));
}

// The seven columns here match the seven cells that verdictRow writes, in the same order.
const char* kVerdictHead =
    "<tr><th></th><th>better</th><th>A</th><th>B</th><th>B - A<br>[95% interval]</th>"
    "<th>in % of A</th><th>verdict</th></tr>";

// The means, the difference and the interval are scaled to the page's units: 90 and 120 seconds
// become 1.5 and 2 minutes, "+0.5". The percentage is left unscaled, as a ratio is the same in
// both units. The verdict also comes from the unscaled comparison; the scales in pageFigures are
// positive, so they turn no sign around.
std::string verdictRow(const Comparison& c, const PageFigure& f) {
    const Verdict v = verdictOf(c);
    return fmt::format(
        "<tr><th>{}</th><td class=\"hint\">{}</td><td>{}</td><td>{}</td><td>{}<br><span "
        "class=\"range\">[{}, {}]</span></td><td>{}</td><td class=\"{}\">{}</td></tr>",
        escape(f.title), goodName(goodDirection(f.compare)), number(c.a * f.scale),
        number(c.b * f.scale), signedNumber(c.difference * f.scale), signedNumber(c.low * f.scale),
        signedNumber(c.high * f.scale), percentText(percentChange(c)), verdictClass(v),
        verdictName(v));
}

// Horizontal bars of B - A in % of A's mean, one per figure: the bar is the interval, the
// mark the estimate, the colour what it means for the game.
ordered_json verdictChart(const std::string& nameA, const std::string& nameB,
                          const std::vector<Comparison>& cs) {
    ordered_json labels = ordered_json::array();
    // The order is shared: kinds[k], bars[k] and legend[k] describe the same data set, so a change
    // to one list needs the same change in the others.
    const Verdict kinds[] = {Verdict::Better, Verdict::Worse, Verdict::Changed, Verdict::Unclear};
    std::vector<ordered_json> bars(4, ordered_json::array());
    std::vector<std::optional<double>> estimates;
    double lo = 0, hi = 0;
    for (const PageFigure& f : pageFigures()) {
        const Comparison* c = find(cs, f.compare);
        // Leaves before anything is added, so the labels, the four bar lists and the estimates
        // stay the same length and an index means the same figure in each.
        if (!c) continue;
        // Two lines: the figure, then which way is better.
        labels.push_back({f.title, senseOf(f)});
        const std::optional<PercentChange> p = percentChange(*c);
        const Verdict v = verdictOf(*c);
        // The interval goes into the one set whose verdict matches, and the others get null to
        // hold the place. A figure without a percentage gets null in all four, so its label stays
        // with no bar beside it.
        for (size_t k = 0; k < 4; ++k)
            bars[k].push_back(p && kinds[k] == v ? ordered_json({p->low, p->high})
                                                 : ordered_json());
        estimates.push_back(p ? std::optional<double>(p->change) : std::nullopt);
        if (p) {
            lo = std::min(lo, p->low);
            hi = std::max(hi, p->high);
        }
    }
    // The estimate is a thin bar across the interval's, a fraction of the axis wide.
    const double half = std::max(1e-6, (hi - lo) * 0.004);
    ordered_json marks = ordered_json::array();
    for (const std::optional<double>& e : estimates)
        marks.push_back(e ? ordered_json({*e - half, *e + half}) : ordered_json());
    const std::string legend[] = {
        fmt::format("better: {} beats {}", nameB, nameA),
        fmt::format("worse: {} loses to {}", nameB, nameA),
        "changed; neither way is better",
        "no clear difference (the interval holds 0)",
    };
    ordered_json sets = ordered_json::array();
    // With grouped off, the sets share a figure's slot instead of standing side by side, which
    // would leave gaps for the three sets that hold null there.
    for (size_t k = 0; k < 4; ++k)
        sets.push_back({{"label", legend[k]},
                        {"data", bars[k]},
                        {"backgroundColor", verdictColour(kinds[k])},
                        {"grouped", false},
                        {"barPercentage", 0.7},
                        {"categoryPercentage", 0.9}});
    // The mark's bar percentage is larger than the interval's 0.7, so it sticks out on both sides
    // of the bar and can be seen against it.
    sets.push_back({{"label", "B - A, the estimate"},
                    {"data", marks},
                    {"estimate", true},
                    {"backgroundColor", "#1d2430"},
                    {"grouped", false},
                    {"barPercentage", 0.95},
                    {"categoryPercentage", 0.9}});
    ordered_json config;
    config["type"] = "bar";
    config["data"] = {{"labels", labels}, {"datasets", sets}};
    // With indexAxis set to y the bars lie flat, so the percentages run along x and that axis
    // carries the title.
    config["options"] = {
        {"indexAxis", "y"},
        {"scales",
         {{"x",
           {{"title",
             {{"display", true},
              {"text", "B - A in % of A (bar: 95% interval, mark: estimate)"}}}}}}}};
    return config;
}

}  // namespace

// Collects the reasons to read the figures with care, and returns nothing at all when there are
// none, so no empty card appears. The items are markup, so names and messages are escaped as they
// are put in.
std::string warningsSection(const Page& page) {
    std::vector<std::string> items;
    const SimPlan& plan = page.plan;
    if (!page.outcome.stopped.empty()) {
        // The count comes from the first run and is stated for all of them; it relies on the runs
        // having stopped after the same number of games. With no runs it is 0.
        const size_t played = page.runs.empty() ? 0 : page.runs.front().result.games.size();
        items.push_back(fmt::format(
            "<b>Partial run</b>: {}. {} of {} games per run were played; every figure on this "
            "page is of those.",
            escape(page.outcome.stopped), played, plan.options.games));
    }
    std::string cut;
    for (const SimRun& r : page.runs) {
        const SurvivalCurve s = survival(r.result, plan.options.maxMinutes);
        // A run is listed once some of its games reached the limit; a share of 0.125 shows as
        // 12.5%.
        if (s.cutShare > 0)
            cut += fmt::format("<li>{}: {}% of its games</li>", escape(page.runName(r)),
                               number(s.cutShare * 100));
    }
    if (!cut.empty())
        items.push_back(fmt::format(
            "<b>The time limit cut games</b> ({}, <code>--max-minutes</code>): "
            "their length and totals stop at the limit, so those figures understate; raise "
            "the limit to see them end.<ul>{}</ul>",
            virtualMinutes(plan.options.maxMinutes), cut));
    if (plan.versusDocument) {
        // A's text is found as the tuning table finds it: the given document, or else the packaged
        // one. Both places must agree, or this warning could speak of a different document from
        // the one in the table.
        const std::string a = plan.options.configDocument
                                  ? *plan.options.configDocument
                                  : ch::readPackagedText("LocationData").value_or("");
        if (differOnlyInUnreadFields(a, *plan.versusDocument))
            items.push_back(fmt::format(
                "<b>{} differs from {} only in fields the game never reads</b> (marked in the "
                "tuning table): both play the same games, so no difference below is real.",
                escape(page.nameB()), escape(page.nameA())));
    }
    if (items.empty()) return "";
    std::string h = "<section class=\"card wide warn\"><h2>Read this first</h2><ul>";
    for (const std::string& i : items) h += "<li>" + i + "</li>";
    return h + "</ul></section>";
}

// Adds one card per bot, with the chart on the left and the table on the right. It needs a page it
// can change, since chart() stores the configuration as the markup is built. Page fills
// comparisons in bot order, so the same index serves both.
void addVersusSection(Page& page) {
    if (page.comparisons.empty()) return;
    const SimPlan& plan = page.plan;
    for (size_t b = 0; b < plan.bots.size(); ++b) {
        const std::vector<Comparison>& cs = page.comparisons[b];
        std::string h = fmt::format(
            "<section class=\"card wide\"><h2>{} against {}{}</h2><div class=\"split\"><div>",
            escape(page.nameB()), escape(page.nameA()),
            escape(plan.bots.size() > 1 ? ", " + plan.bots[b] + " bot" : ""));
        // The bot's name in the id keeps the charts of several bots apart.
        h += page.chart("verdict-" + plan.bots[b], verdictChart(page.nameA(), page.nameB(), cs),
                        "change", 460);
        h += "</div><div><table class=\"compare\">";
        h += kVerdictHead;
        for (const PageFigure& f : pageFigures())
            if (const Comparison* c = find(cs, f.compare)) h += verdictRow(*c, f);
        h += fmt::format(
            "</table></div></div><p class=\"note\">Every game is played under A and under B with "
            "the same "
            "seed. Interval: {}.</p></section>",
            escape(comparisonMethod()));
        page.body += h;
    }
}

// Writes one card that compares the two ends of the sweep for each bot, then one line chart per
// figure over all the values. The values between the ends affect the line charts but not the
// verdicts.
void addSweepSection(Page& page) {
    if (!page.plan.sweep) return;
    const SimPlan& plan = page.plan;
    const Sweep& sweep = *plan.sweep;
    // The runs are expected value by value, with the bots in order inside each value, so bot b at
    // value v is run v * nb + b. With 2 bots and 3 values, the second bot's last run is 2 * 2 + 1
    // = 5.
    const size_t nb = plan.bots.size(), nv = sweep.values.size();
    // The sweep must hold at least one value, as front and back are undefined on an empty list.
    const std::string from = fieldNumber(sweep.values.front()),
                      to = fieldNumber(sweep.values.back());
    std::string h = fmt::format(
        "<section class=\"card wide\"><h2>Sweep: {} from {} to {} ({} values, {})</h2>",
        escape(sweep.field), from, to, nv, escape(documentName(plan.options.configPath)));
    for (size_t b = 0; b < nb; ++b) {
        // The first value takes the part of A and the last the part of B, so "better" means that
        // the last value beats the first.
        const std::vector<Comparison> ends =
            compareRuns(page.runs[b], page.runs[(nv - 1) * nb + b], comparisonSeed(plan));
        const std::string at1 = fmt::format("{} = {}", sweep.field, from),
                          at2 = fmt::format("{} = {}", sweep.field, to);
        h += fmt::format("<h3>What moves from {} to {}{}</h3><div class=\"split\"><div>",
                         escape(at1), escape(at2),
                         escape(nb > 1 ? " (" + plan.bots[b] + " bot)" : ""));
        h += page.chart("sweep-verdict-" + plan.bots[b], verdictChart(at1, at2, ends), "change",
                        460);
        // Has a head of its own because the columns name the two swept values; the cells below
        // follow the layout and scaling of verdictRow.
        h += fmt::format(
            "</div><div><table class=\"compare\">"
            "<tr><th></th><th>better</th><th>at {}</th><th>at {}</th><th>difference<br>[95% "
            "interval]</th><th>in %</th><th>verdict</th></tr>",
            from, to);
        for (const PageFigure& f : pageFigures()) {
            const Comparison* c = find(ends, f.compare);
            if (!c) continue;
            const Verdict v = verdictOf(*c);
            h += fmt::format(
                "<tr><th>{}</th><td class=\"hint\">{}</td><td>{}</td><td>{}</td><td>{}<br><span "
                "class=\"range\">[{}, {}]</span></td><td>{}</td><td class=\"{}\">{}</td></tr>",
                escape(f.title), goodName(goodDirection(f.compare)), number(c->a * f.scale),
                number(c->b * f.scale), signedNumber(c->difference * f.scale),
                signedNumber(c->low * f.scale), signedNumber(c->high * f.scale),
                percentText(percentChange(*c)), verdictClass(v), verdictName(v));
        }
        h += "</table></div></div>";
    }
    h += fmt::format(
        "<p class=\"note\">A figure whose verdict is \"no clear difference\" does not depend "
        "on {} over this range. Method: {}.</p></section>",
        escape(sweep.field), escape(sweepMethod()));
    // Added before the loop below, which writes straight to the body; later, and the verdicts
    // would come after the line charts.
    page.body += h;

    // The labels are text, so the values stand at equal steps along the axis whatever the gaps
    // between them: 1, 2 and 100 are evenly spaced.
    ordered_json labels = ordered_json::array();
    for (double v : sweep.values) labels.push_back(fieldNumber(v));
    for (const PageFigure& f : pageFigures()) {
        ordered_json sets = ordered_json::array();
        for (size_t b = 0; b < nb; ++b) {
            ordered_json means = ordered_json::array(), lows = ordered_json::array(),
                         highs = ordered_json::array();
            // Gathers the figure from each game at this value and takes the mean with its
            // interval. The getter already answers in the page's units, so no scale is applied,
            // unlike in the table above.
            for (size_t v = 0; v < nv; ++v) {
                std::vector<double> xs;
                for (const GameFigures& g : page.runs[v * nb + b].result.games)
                    xs.push_back(f.get(g));
                const MeanInterval m = meanInterval(xs, comparisonSeed(plan));
                means.push_back(m.mean);
                lows.push_back(m.low);
                highs.push_back(m.high);
            }
            // The last value's run has the darkest shade of the bot's hue, which serves for the
            // whole line.
            const std::string colour = page.runColour(page.runs[(nv - 1) * nb + b]);
            const std::string who =
                fmt::format("{} bot, {}", plan.bots[b], documentName(plan.options.configPath));
            // An invisible line that marks the lower edge of the band. It must come directly
            // before the upper edge, whose fill of "-1" reaches to the data set before it.
            sets.push_back({{"label", "low"},
                            {"data", lows},
                            {"hideInLegend", true},
                            {"borderWidth", 0},
                            {"pointRadius", 0},
                            {"fill", false}});
            // The colour is "#rrggbb", so the two digits added are its alpha: 0x40 of 0xff, about
            // a quarter opaque, which lets the bands of several bots show through each other.
            sets.push_back({{"label", "95% interval of the mean, " + who},
                            {"data", highs},
                            {"borderWidth", 0},
                            {"pointRadius", 0},
                            {"backgroundColor", colour + "40"},
                            {"fill", "-1"}});
            sets.push_back({{"label", "mean, " + who},
                            {"data", means},
                            {"borderColor", colour},
                            {"backgroundColor", colour},
                            {"borderWidth", 2},
                            {"pointRadius", 3},
                            {"fill", false}});
        }
        ordered_json config;
        config["type"] = "line";
        config["data"] = {{"labels", labels}, {"datasets", sets}};
        config["options"] = {{"scales",
                              {{"x", {{"title", {{"display", true}, {"text", sweep.field}}}}},
                               {"y", {{"title", {{"display", true}, {"text", f.axis}}}}}}}};
        // Each bot has two legend entries, the band and the mean, as the lower edge is flagged to
        // be hidden. Two bots make 4 entries and a height of 240 + 24 * 4 = 336; one bot makes 2
        // and keeps 260.
        page.body += fmt::format(
            "<section class=\"card\"><h2>{} against {}</h2><p class=\"note\">{}</p>{}</section>",
            escape(f.title), escape(sweep.field), escape(senseOf(f)),
            page.chart("sweep-" + std::string(f.id), config, "plain", chartHeight(2 * nb)));
    }
}

}  // namespace report
