/*
 * Turns plain text, numbers and simulated runs into the wording, colours and chart records that
 * the report's sections share. A Page is built from a plan and its outcome, and works out the
 * comparisons at once if there is a second document. Sections then ask it for run names and
 * colours and hand it chart configurations, which it stores while giving back the canvas markup to
 * place in the text. The table of figures ties each displayed figure to the comparison that judges
 * it.
 */
#include "app/sim/ReportKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/sim/ConfigFields.h"

namespace report {

// Works through the input once, so the '&' of an entity it writes is not escaped again; text that
// is already escaped would be, "&lt;" becoming "&amp;lt;". Single quotes pass unchanged, so
// attributes holding its result need double quotes.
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

std::string number(double x) {
    if (!std::isfinite(x)) return "-";
    const double a = std::fabs(x);
    // The decimals follow the size of the number: 1234 gets 0, 12.34 gets 1 and 0.1234 gets 3. The
    // cap of 3 means 0.01234 shows as 0.012. Values near zero are taken out first because log10(0)
    // is minus infinity, which cannot be turned into an int.
    const int decimals = a < 1e-9 ? 0 : std::clamp(2 - int(std::floor(std::log10(a))), 0, 3);
    std::string s = fmt::format("{:.{}f}", x, decimals);
    // Zeros are cut only after a decimal point, so 100 keeps its own while "2.50" becomes "2.5".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative rounds to this: -0.0001 is printed as "-0.000" and trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

// Decides on the rounded text, so 0.0001 shows as "0" without a plus. The "-" that stands for a
// value that is not finite also passes unchanged.
std::string signedNumber(double x) {
    const std::string s = number(x);
    return (s[0] == '-' || s == "0") ? s : "+" + s;
}

// The rounded text picks the singular, so 1.001 reads "1 virtual minute".
std::string virtualMinutes(double minutes) {
    const std::string n = number(minutes);
    return n + (n == "1" ? " virtual minute" : " virtual minutes");
}

// Each getter reads one game in the page's units, while scale brings the comparison named by
// compare to those units: 90 virtual seconds times 1/60 is 1.5 minutes. A game over counts 100 or
// 0 per game, so the mean is a percentage: 3 of 4 games give 75. The getters are plain function
// pointers, so the lambdas cannot capture.
const std::vector<PageFigure>& pageFigures() {
    static const std::vector<PageFigure> figures = {
        {"minutes", "Game length (minutes)", "virtual minutes",
         [](const GameFigures& g) { return g.minutes(); }, false, true, "virtual_seconds",
         1.0 / 60},
        {"now_max", "Board maximum reached", "highest number made",
         [](const GameFigures& g) { return double(g.nowMax); }, true, true, "now_max", 1},
        {"score", "Score", "score at the end", [](const GameFigures& g) { return double(g.score); },
         true, true, "score", 1},
        {"gold", "Gold earned", "gold", [](const GameFigures& g) { return double(g.gold); }, true,
         true, "gold", 1},
        {"rises_per_minute", "Rises per minute", "rows risen per virtual minute",
         [](const GameFigures& g) { return g.risesPerMinute(); }, false, true, "rises_per_minute",
         1},
        {"merges_per_move", "Merges per move", "merges per move of the bot",
         [](const GameFigures& g) { return g.mergesPerMove(); }, false, true, "merges_per_move", 1},
        {"cash_cubes", "Cash cubes met", "cash cubes collected in a game",
         [](const GameFigures& g) { return double(g.cashCubes); }, true, true, "cash_cubes", 1},
        {"game_over", "Games ended by a game over (%)", "% of games",
         [](const GameFigures& g) { return g.ended == "game_over" ? 100.0 : 0.0; }, false, false,
         "game_over_share", 100},
    };
    return figures;
}

std::string senseOf(const PageFigure& f) {
    switch (goodDirection(f.compare)) {
        case Good::Higher:
            return "higher is better";
        case Good::Lower:
            return "lower is better";
        case Good::Neither:
            break;
    }
    return "neither way is better";
}

std::string titleWithSense(const PageFigure& f) {
    return std::string(f.title) + " - " + senseOf(f);
}

// A path with no file name, such as one ending in a slash, is shown whole so that the name is not
// blank.
std::string documentName(const std::optional<std::string>& path) {
    if (!path) return "packaged LocationData.json";
    const std::string name = std::filesystem::path(*path).filename().string();
    return name.empty() ? *path : name;
}

// Keeps references to the plan and the outcome, so both must outlive the page. The runs must hold
// A's for all bots and then B's in the same bot order: with two bots, run 0 is compared with run 2
// and run 1 with run 3.
Page::Page(const SimPlan& p, const SimOutcome& o) : plan(p), outcome(o), runs(o.runs) {
    if (plan.versusDocument)
        for (size_t i = 0; i < plan.bots.size(); ++i)
            comparisons.push_back(
                compareRuns(runs[i], runs[i + plan.bots.size()], comparisonSeed(plan)));
}

std::string Page::nameA() const {
    return "A: " + documentName(plan.options.configPath);
}

std::string Page::nameB() const {
    return "B: " + documentName(plan.versusPath);
}

// A swept run is named by its value, a versus run by its side, another by its document. The first
// two add the bot only when there are several; the last names it regardless.
std::string Page::runName(const SimRun& run) const {
    const std::string bot = plan.bots.size() > 1 ? ", " + run.options.bot + " bot" : "";
    if (plan.sweep && run.sweepValue)
        return fmt::format("{} = {}{}, {}", plan.sweep->field, fieldNumber(*run.sweepValue), bot,
                           documentName(plan.options.configPath));
    if (plan.versusDocument) return (run.side == 'B' ? nameB() : nameA()) + bot;
    return documentName(run.options.configPath) + ", " + run.options.bot + " bot";
}

namespace {

// Blends two 0xRRGGBB colours channel by channel, with t from 0 (from) to 1 (to). Red going from
// 0x9e to 0x0b at t = 0.5 is 158 - 73.5 = 84.5, rounded to 85, or 0x55. A t outside that range
// could push a channel past two hex digits.
std::string mix(uint32_t from, uint32_t to, double t) {
    auto channel = [&](int shift) {
        const double a = (from >> shift) & 0xff, b = (to >> shift) & 0xff;
        return int(std::lround(a + (b - a) * t));
    };
    return fmt::format("#{:02x}{:02x}{:02x}", channel(16), channel(8), channel(0));
}

}  // namespace

// Side A blue, side B orange; the second bot a lighter shade of its side's colour. A sweep
// goes from light to dark as the value rises, one hue per bot.
std::string Page::runColour(const SimRun& run) const {
    const size_t bot =
        size_t(std::find(plan.bots.begin(), plan.bots.end(), run.options.bot) - plan.bots.begin());
    if (plan.sweep && run.sweepValue) {
        const std::vector<double>& v = plan.sweep->values;
        const size_t at = size_t(std::find(v.begin(), v.end(), *run.sweepValue) - v.begin());
        // The shade follows the place in the list, not the size of the value: 1, 2 and 100 give 0,
        // 0.5 and 1. A single value takes the dark end, which also avoids dividing by zero.
        const double t = v.size() > 1 ? double(at) / double(v.size() - 1) : 1;
        static const uint32_t hues[][2] = {
            {0x9ec5feu, 0x0b3d91u}, {0xffc58au, 0x9c4300u}, {0xa8e0b5u, 0x145a2bu}};
        return mix(hues[bot % 3][0], hues[bot % 3][1], t);
    }
    const bool second = bot % 2 == 1;
    if (run.side == 'B') return second ? "#f5b971" : "#e8710a";
    return second ? "#8ab4f8" : "#1a63c6";
}

// Stores the chart under the bare id and returns a canvas whose id has "chart-" in front. The id
// must be unique on the page, and the returned markup must be placed in it or the stored chart has
// no canvas.
std::string Page::chart(const std::string& id, ordered_json config, const std::string& tooltip,
                        int height) {
    ordered_json c;
    c["id"] = id;
    c["tooltip"] = tooltip;
    c["config"] = std::move(config);
    charts_.push_back(std::move(c));
    return fmt::format(
        "<div class=\"chart\" style=\"height:{}px\"><canvas id=\"chart-{}\"></canvas></div>",
        height, escape(id));
}

const char* verdictColour(Verdict v) {
    switch (v) {
        case Verdict::Better:
            return "#1b7f3b";
        case Verdict::Worse:
            return "#c62828";
        case Verdict::Changed:
            return "#6a4fb3";
        case Verdict::Unclear:
            break;
    }
    return "#9aa3b0";
}

// These names match the spans of the colour key in howToReadSection, so a renamed class must
// change there too.
const char* verdictClass(Verdict v) {
    switch (v) {
        case Verdict::Better:
            return "better";
        case Verdict::Worse:
            return "worse";
        case Verdict::Changed:
            return "changed";
        case Verdict::Unclear:
            break;
    }
    return "same";
}

}  // namespace report
