// The page's curves, every run side by side: the share of games still going at each minute,
// and the minutes and rises it takes to reach each board maximum.
#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "app/sim/Curves.h"
#include "app/sim/ReportKit.h"

namespace report {

// Turns each run into one dataset per chart and appends three cards to page.body: survival first,
// then the minutes and the rises to each board maximum.
void addCurvesSection(Page& page) {
    const SimPlan& plan = page.plan;
    ordered_json survivalSets = ordered_json::array();
    std::string cutNote;
    for (const SimRun& r : page.runs) {
        const SurvivalCurve s = survival(r.result, plan.options.maxMinutes);
        ordered_json points = ordered_json::array();
        // Shares go from fractions to percent with one decimal: 0.8768 times 1000 rounds to 877
        // and gives 87.7.
        for (size_t i = 0; i < s.minutes.size(); ++i)
            points.push_back({{"x", s.minutes[i]}, {"y", std::round(s.share[i] * 1000) / 10}});
        // Points carry their own x, so the axis is linear and runs of different length share it.
        // stepped holds the share level between points instead of drawing a slope.
        survivalSets.push_back({{"label", page.runName(r)},
                                {"data", points},
                                {"borderColor", page.runColour(r)},
                                {"backgroundColor", page.runColour(r)},
                                {"borderWidth", 2},
                                {"pointRadius", 0},
                                {"stepped", true},
                                {"fill", false}});
        // Names the runs with cut games and the share cut; it stays empty when no run had one, and
        // the note below then says so.
        if (s.cutShare > 0)
            cutNote += fmt::format("{}{}: {}%", cutNote.empty() ? "" : "; ",
                                   escape(page.runName(r)), number(s.cutShare * 100));
    }
    ordered_json survivalConfig;
    survivalConfig["type"] = "line";
    survivalConfig["data"] = {{"datasets", survivalSets}};
    survivalConfig["options"] = {
        {"scales",
         {{"x",
           {{"type", "linear"},
            {"min", 0},
            {"title", {{"display", true}, {"text", "virtual minutes"}}}}},
          {"y",
           {{"min", 0},
            {"max", 100},
            {"title", {{"display", true}, {"text", "% of games still going"}}}}}}}};
    page.body += fmt::format(
        "<section class=\"card\"><h2>Games still going - higher is better</h2>{}<p "
        "class=\"note\">A game cut by the time limit ({}) has not ended: the "
        "curve stays up for it and stops at the limit. {}</p></section>",
        page.chart("survival", survivalConfig, "survival", chartHeight(page.runs.size())),
        virtualMinutes(plan.options.maxMinutes),
        cutNote.empty() ? std::string("No game was cut.") : "Cut: " + cutNote + ".");

    // Board maxima from the lowest start to the highest reached in any run.
    std::vector<std::vector<ProgressionStep>> steps;
    // Start values that any real step replaces. If no run has a step, lo stays above hi, so the
    // loops over k do not run and the charts get no labels.
    int lo = INT_MAX, hi = INT_MIN;
    for (const SimRun& r : page.runs) {
        // One entry per run, empty or not, so steps[r] belongs to page.runs[r]. front and back are
        // taken as the lowest and highest maximum, so progression must give its steps in rising
        // order.
        steps.push_back(progression(r.result));
        if (!steps.back().empty()) {
            lo = std::min(lo, steps.back().front().boardMax);
            hi = std::max(hi, steps.back().back().boardMax);
        }
    }
    ordered_json labels = ordered_json::array();
    for (int k = lo; k <= hi; ++k) labels.push_back(std::to_string(k));
    // The same loop builds both charts; rises picks the figure, its rounding, the axis title, the
    // heading and the chart's name.
    for (const bool rises : {false, true}) {
        ordered_json sets = ordered_json::array();
        for (size_t r = 0; r < page.runs.size(); ++r) {
            ordered_json data = ordered_json::array(), reached = ordered_json::array();
            for (int k = lo; k <= hi; ++k) {
                const auto at =
                    std::find_if(steps[r].begin(), steps[r].end(),
                                 [k](const ProgressionStep& s) { return s.boardMax == k; });
                // A maximum this run did not reach still takes a slot, null for the line and 0 for
                // the share, because the values match the labels by position. A 0 in the line
                // would read as reached at once.
                if (at == steps[r].end() || at->games == 0) {
                    data.push_back(nullptr);
                    reached.push_back(0);
                    continue;
                }
                // Rises go in as they are, minutes with two decimals: 3.456 becomes 3.46.
                data.push_back(rises ? at->rises : std::round(at->minutes * 100) / 100);
                reached.push_back(std::round(at->share * 1000) / 10);
            }
            const std::string colour = page.runColour(page.runs[r]);
            // reached is a field of this page's own beside the chart data; it holds the share of
            // games in percent for each label.
            sets.push_back({{"label", page.runName(page.runs[r])},
                            {"data", data},
                            {"reached", reached},
                            {"borderColor", colour},
                            {"backgroundColor", colour},
                            {"borderWidth", 2},
                            {"pointRadius", 3},
                            {"fill", false}});
        }
        ordered_json config;
        config["type"] = "line";
        config["data"] = {{"labels", labels}, {"datasets", sets}};
        config["options"] = {
            {"scales",
             {{"x", {{"title", {{"display", true}, {"text", "board maximum"}}}}},
              {"y",
               {{"beginAtZero", true},
                {"title",
                 {{"display", true},
                  {"text", rises ? "rises (median)" : "virtual minutes (median)"}}}}}}}};
        page.body += fmt::format(
            "<section class=\"card\"><h2>{} to reach each board maximum</h2>{}<p "
            "class=\"note\">The median over the games that got there; the tooltip says what "
            "share did. Neither way is better: slower is a longer climb, faster an easier "
            "one.</p></section>",
            rises ? "Rises" : "Minutes",
            page.chart(rises ? "progression-rises" : "progression-minutes", config, "progression",
                       chartHeight(page.runs.size())));
    }
}

}  // namespace report
