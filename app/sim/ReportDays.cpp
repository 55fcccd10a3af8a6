// The page's days: what the economy paid and took each day, by source and sink, the videos
// and interstitials, and when the withdrawal tiers came within reach; every run side by side.
#include <fmt/format.h>

#include <set>

#include "app/sim/DaysReport.h"
#include "app/sim/ReportKit.h"

namespace report {

namespace {

// A run's line of one per-day figure (the players' mean), day 1 first.
ordered_json perDay(const ordered_json& days, const std::string& key) {
    // One value per day in the order of per_day, so it lines up with the labels. A day without the
    // key gives 0 and not a gap; contains is asked first because d is const and reading a missing
    // key from it is not allowed.
    ordered_json data = ordered_json::array();
    for (const ordered_json& d : days["per_day"])
        data.push_back(d.contains(key) ? d[key] : ordered_json(0));
    return data;
}

// sets is taken by value and moved in, so callers that pass a named list keep theirs.
ordered_json lineChart(const ordered_json& labels, ordered_json sets, const std::string& y) {
    ordered_json config;
    config["type"] = "line";
    config["data"] = {{"labels", labels}, {"datasets", std::move(sets)}};
    config["options"] = {
        {"scales",
         {{"x", {{"title", {{"display", true}, {"text", "day"}}}}},
          {"y", {{"beginAtZero", true}, {"title", {{"display", true}, {"text", y}}}}}}}};
    return config;
}

ordered_json line(const std::string& label, const std::string& colour, ordered_json data,
                  bool dashed = false) {
    ordered_json set = {{"label", label},        {"data", std::move(data)},
                        {"borderColor", colour}, {"backgroundColor", colour},
                        {"borderWidth", 2},      {"pointRadius", 3},
                        {"fill", false}};
    // Dashes of 6 with gaps of 4 tell a run's second figure from its first, as both share the
    // run's colour.
    if (dashed) set["borderDash"] = {6, 4};
    return set;
}

// The names after `prefix.` that any run's totals hold, in order.
std::vector<std::string> breakdown(const std::vector<ordered_json>& days,
                                   const std::string& prefix) {
    // The union over the runs, sorted by the set, so a source that only one run has still gets its
    // place in every run's bars. rfind at position 0 tests for the start of the key, and the dot
    // leaves out the plain total: from gold_earned and gold_earned.x only x is kept.
    std::set<std::string> names;
    for (const ordered_json& d : days)
        for (const auto& [k, v] : d["total"].items())
            if (k.rfind(prefix + ".", 0) == 0) names.insert(k.substr(prefix.size() + 1));
    return {names.begin(), names.end()};
}

std::string daysVersus(const Page& page, const std::vector<Comparison>& cs,
                       const std::string& bot) {
    std::string h = fmt::format(
        "<section class=\"card wide\"><h2>Days: {} against {}{}</h2><table class=\"compare\">"
        "<tr><th>per player, all days</th><th>better</th><th>A</th><th>B</th><th>B - A<br>[95% "
        "interval]</th><th>verdict</th></tr>",
        escape(page.nameB()), escape(page.nameA()),
        escape(page.plan.bots.size() > 1 ? ", " + bot + " bot" : ""));
    for (const Comparison& c : cs) {
        // The verdict sets both the cell's class and its text, so the two agree.
        const Verdict v = verdictOf(c);
        h += fmt::format(
            "<tr><th>{}</th><td class=\"hint\">{}</td><td>{}</td><td>{}</td><td>{}<br><span "
            "class=\"range\">[{}, {}]</span></td><td class=\"{}\">{}</td></tr>",
            escape(c.key), goodName(goodDirection(c.key)), number(c.a), number(c.b),
            signedNumber(c.difference), signedNumber(c.low), signedNumber(c.high), verdictClass(v),
            verdictName(v));
    }
    return h +
           "</table><p class=\"note\">Each player lives the same days under A and under B "
           "(the same seed); the interval pairs them.</p></section>";
}

}  // namespace

void addDaysSection(Page& page) {
    const SimOptions& o = page.plan.options;
    // Without simulated days there is nothing to draw, and the page gets no days section.
    if (o.days <= 0) return;
    std::vector<ordered_json> days;
    // Same order as page.runs, so days[r] belongs to run r throughout the function.
    for (const SimRun& r : page.runs) days.push_back(daysJson(r.result));
    ordered_json labels = ordered_json::array();
    for (int d = 1; d <= o.days; ++d) labels.push_back(std::to_string(d));
    // The charts with a solid and a dashed line per run have two legend entries for each run: 3
    // runs make 6, and chartHeight is given that count.
    const size_t legend = page.runs.size() * 2;

    // The currency builds the keys (gold_earned, gold_spent), the title and the chart's name. It
    // is a char pointer, so the choice of title sets it against a std::string, to compare text and
    // not addresses.
    for (const char* currency : {"gold", "cash"}) {
        ordered_json sets = ordered_json::array();
        for (size_t r = 0; r < page.runs.size(); ++r) {
            const std::string name = page.runName(page.runs[r]),
                              colour = page.runColour(page.runs[r]);
            sets.push_back(line(name + ", earned", colour,
                                perDay(days[r], std::string(currency) + "_earned")));
            sets.push_back(line(name + ", spent", colour,
                                perDay(days[r], std::string(currency) + "_spent"), true));
        }
        page.body += fmt::format(
            "<section class=\"card\"><h2>{} a day, earned and spent</h2>{}<p class=\"note\">The "
            "players' mean each day; spent is dashed. Neither way is better: the economy's "
            "balance is tuned on purpose.</p></section>",
            currency == std::string("gold") ? "Gold" : "Cash",
            page.chart(std::string("days-") + currency,
                       lineChart(labels, sets, std::string(currency) + " per player"), "plain",
                       chartHeight(legend)));
    }

    // Where it comes from and where it goes: all days together, the runs side by side.
    for (const auto& [prefix, title] : std::vector<std::pair<std::string, std::string>>{
             {"gold_earned", "Gold earned by source"},
             {"gold_spent", "Gold spent by sink"},
             {"cash_earned", "Cash earned by source"},
             {"cash_spent", "Cash spent by sink"},
             {"videos", "Videos watched by placement"}}) {
        const std::vector<std::string> names = breakdown(days, prefix);
        // No run has an entry under this prefix, so the chart is left out.
        if (names.empty()) continue;
        ordered_json sets = ordered_json::array();
        for (size_t r = 0; r < page.runs.size(); ++r) {
            ordered_json data = ordered_json::array();
            for (const std::string& n : names) {
                // days is not const here, so reading a missing key with [] would add a null to the
                // totals; contains is asked first and the run gets a 0 bar in that place.
                const std::string key = prefix + "." + n;
                data.push_back(days[r]["total"].contains(key) ? days[r]["total"][key]
                                                              : ordered_json(0));
            }
            sets.push_back({{"label", page.runName(page.runs[r])},
                            {"data", data},
                            {"backgroundColor", page.runColour(page.runs[r])},
                            {"borderWidth", 0}});
        }
        ordered_json config;
        config["type"] = "bar";
        config["data"] = {{"labels", names}, {"datasets", sets}};
        config["options"] = {
            {"scales",
             {{"y",
               {{"beginAtZero", true},
                {"title", {{"display", true}, {"text", "per player, all days"}}}}}}}};
        page.body += fmt::format("<section class=\"card\"><h2>{}</h2>{}</section>", title,
                                 page.chart("days-" + prefix, config, "plain"));
    }

    ordered_json adSets = ordered_json::array();
    // Each run adds its solid line just before its dashed one, so the pair stands together in the
    // list of datasets.
    for (size_t r = 0; r < page.runs.size(); ++r) {
        const std::string name = page.runName(page.runs[r]), colour = page.runColour(page.runs[r]);
        adSets.push_back(line(name + ", videos", colour, perDay(days[r], "videos")));
        adSets.push_back(
            line(name + ", interstitials", colour, perDay(days[r], "interstitials"), true));
    }
    page.body += fmt::format(
        "<section class=\"card\"><h2>Ads a day</h2>{}<p class=\"note\">Rewarded videos watched "
        "to the end (solid) and interstitials shown (dashed), the players' mean.</p></section>",
        page.chart("days-ads", lineChart(labels, adSets, "per player"), "plain",
                   chartHeight(legend)));

    // Built like the ad chart, with skills solid and revives dashed. This card has no note, so the
    // labels alone tell the lines apart.
    ordered_json useSets = ordered_json::array();
    for (size_t r = 0; r < page.runs.size(); ++r) {
        const std::string name = page.runName(page.runs[r]), colour = page.runColour(page.runs[r]);
        useSets.push_back(line(name + ", skills", colour, perDay(days[r], "skills")));
        useSets.push_back(line(name + ", revives", colour, perDay(days[r], "revives"), true));
    }
    page.body +=
        fmt::format("<section class=\"card\"><h2>Skills and revives used a day</h2>{}</section>",
                    page.chart("days-uses", lineChart(labels, useSets, "per player"), "plain",
                               chartHeight(legend)));

    // The withdrawal tiers: the share of players who could withdraw each by each day's end.
    ordered_json tierSets = ordered_json::array();
    std::string never;
    for (size_t r = 0; r < page.runs.size(); ++r) {
        const std::string name = page.runName(page.runs[r]), colour = page.runColour(page.runs[r]);
        for (const ordered_json& t : days[r]["withdrawal_tiers"]) {
            ordered_json share = ordered_json::array();
            for (const ordered_json& s : t["reached_by_day"])
                share.push_back(s.get<double>() * 100);
            // A tier with no median day gets no line, only its run and number in the note.
            if (t["median_day"].is_null()) {
                never += fmt::format("{}{} tier {}", never.empty() ? "" : ", ", escape(name),
                                     t["tier"].get<int>());
                continue;
            }
            // The tiers of a run share its colour, so only the label tells them apart.
            tierSets.push_back(
                line(fmt::format("{}, tier {}", name, t["tier"].get<int>()), colour, share));
        }
    }
    // An empty chart is replaced by a sentence. tierSets is copied into lineChart and must not be
    // moved, because chartHeight reads its size in the same call and the order of the arguments is
    // not fixed.
    page.body += fmt::format(
        "<section class=\"card\"><h2>Withdrawal tiers within reach</h2>{}<p class=\"note\">The "
        "share of players whose cash and board maximum would let them withdraw the tier by the "
        "end of each day, as the withdrawal screen judges it.{}</p></section>",
        tierSets.empty() ? std::string("<p>No player reached a tier.</p>")
                         : page.chart("days-tiers", lineChart(labels, tierSets, "% of players"),
                                      "plain", chartHeight(tierSets.size())),
        never.empty() ? std::string() : " Never reached: " + never + ".");

    // Only a comparison of two documents gets the tables below.
    if (!page.plan.versusDocument) return;
    const size_t nb = page.plan.bots.size();
    // Run b is set against run b + nb, so the list must hold one document's runs for all bots and
    // then the other's, in the same bot order: with 2 bots, 0 goes with 2 and 1 with 3. The second
    // test in the loop stops when the list is too short for a pair.
    for (size_t b = 0; b < nb && b + nb < page.runs.size(); ++b)
        page.body += daysVersus(
            page, compareDays(page.runs[b], page.runs[b + nb], comparisonSeed(page.plan)),
            page.plan.bots[b]);
}

}  // namespace report
