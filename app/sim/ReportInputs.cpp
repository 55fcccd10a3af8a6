// The page's inputs: the run's options, every field of the documents played (the fields the
// game never reads marked) and the key to the page's colours.
#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "app/sim/ConfigFields.h"
#include "app/sim/ReportKit.h"
#include "backend/PackagedResources.h"

namespace report {

namespace {

// What a designer changes with a field, for the fields whose name does not say it.
const std::map<std::string, std::string>& fieldHints() {
    // Built on the first call and kept for the life of the program. The keys carry no array index,
    // because hintOf cuts a path at its first bracket before the lookup; a key with a bracket
    // would not be found.
    static const std::map<std::string, std::string> hints = {
        {"Init.interval", "countdown to the next rise, s"},
        {"Init.coin_block_pro", "chance of a gold cube, %"},
        {"Init.cash_block_time", "spacing of cash cubes, s"},
        {"Init.numCreate", "numbers a new row draws, by board maximum"},
        {"Init.linkCreate", "chains in a new row, by board maximum"},
        {"Init.cash_group", "cash rewards by balance"},
        {"Init.checkin", "gold for each day of the check-in"},
        {"Init.spin", "the wheel's sectors"},
        {"Init.game_diff", "difficulty factor"},
        {"Init.revive_limit", "revives a game allows"},
        {"Init.boom_cd", "bomb cool-down, s"},
        {"ServerData.apple_pie", "pie makes cash cubes, apple hides cash"},
        {"ServerData.inter_freq", "seconds between interstitials"},
        {"ServerData.inter_delay", "seconds before the first interstitial"},
        {"ServerData.inter_b2f_count", "interstitials from the back button"},
        {"ServerData.relax_interval", "seconds of rest before an ad"},
        {"ServerData.nothanks_interval", "seconds before \"no thanks\" shows"},
        {"ServerData.trial_MaxNum", "board maximum of the skill trial"},
    };
    return hints;
}

// Looks a field up by its path up to the first '[', so the elements of an array share one hint:
// "Init.spin[2]" is looked up as "Init.spin". A path without a bracket is used whole, since find
// then gives npos. A field with no entry gets an empty hint.
std::string hintOf(const std::string& path) {
    const auto& hints = fieldHints();
    std::string key = path.substr(0, path.find('['));
    const auto at = hints.find(key);
    return at == hints.end() ? "" : at->second;
}

// Falls back to the packaged LocationData when the run was given no document, and to empty text
// when that cannot be read, so the caller has a string to parse either way.
std::string documentText(const std::optional<std::string>& document) {
    return document ? *document : ch::readPackagedText("LocationData").value_or("");
}

}  // namespace

// Writes the options table first, then one tuning row for each field path found in either
// document. It returns the section instead of adding it to the page, so the page can be const.
std::string inputsSection(const Page& page) {
    const SimPlan& plan = page.plan;
    const SimOptions& o = plan.options;
    std::string h = "<section class=\"card wide\"><h2>Inputs</h2><table class=\"inputs\">";
    // Escapes both cells, so callers pass plain text; markup handed to it would show as text.
    auto row = [&](const std::string& k, const std::string& v) {
        h += fmt::format("<tr><th>{}</th><td>{}</td></tr>", escape(k), escape(v));
    };
    row("games per run", std::to_string(o.games));
    row("seed", std::to_string(o.seed));
    std::string bots;
    for (const std::string& b : plan.bots) bots += (bots.empty() ? "" : ", ") + b;
    row("bots", bots);
    row("longest game", virtualMinutes(o.maxMinutes));
    row("starting level", std::to_string(o.level));
    row("skills", o.skills ? "bomb and revive used when offered" : "not used");
    row("relaunch", o.resumeEvery > 0 ? fmt::format("every {} rises", o.resumeEvery) : "never");
    // The label takes its "A: " only when there is a second document. A given path is shown in
    // full here, where the headings use documentName's shorter file name.
    row(plan.versusDocument ? "A: configuration" : "configuration",
        o.configPath ? *o.configPath : documentName(o.configPath));
    if (plan.versusDocument) row("B: configuration", plan.versusPath.value_or("-"));
    if (plan.sweep) {
        std::string values;
        for (double v : plan.sweep->values) values += (values.empty() ? "" : ", ") + fieldNumber(v);
        row("sweep", plan.sweep->field + " at " + values);
    }
    if (plan.maxWallMinutes > 0) row("real time at most", number(plan.maxWallMinutes) + " minutes");
    if (o.days > 0) {
        row("days per player", fmt::format("{} ({} app starts a day, {} games each)", o.days,
                                           o.sessions, o.gamesPerSession));
        row("offers answered", o.policyPath ? "by the policy " + *o.policyPath
                                            : std::string("by the bot's own rule: the video "
                                                          "wherever there is one"));
    }
    h += "</table>";

    const std::vector<ConfigField> a = configFields(documentText(o.configDocument));
    const std::vector<ConfigField> b =
        plan.versusDocument ? configFields(*plan.versusDocument) : std::vector<ConfigField>{};
    // A's fields in order, then any only B has.
    std::vector<std::string> paths;
    for (const ConfigField& f : a) paths.push_back(f.path);
    // A field in both documents keeps A's place and is listed once: A with x, y and B with y, z
    // gives x, y, z.
    for (const ConfigField& f : b)
        if (std::find(paths.begin(), paths.end(), f.path) == paths.end()) paths.push_back(f.path);
    // Gives null where a document lacks the field. The pointer leads into a or b, so those lists
    // must stay unchanged while the rows are written.
    auto lookup = [](const std::vector<ConfigField>& fs,
                     const std::string& p) -> const ConfigField* {
        for (const ConfigField& f : fs)
            if (f.path == p) return &f;
        return nullptr;
    };
    const bool versus = plan.versusDocument.has_value();
    // B's column appears in the head and in the rows on the same condition, versus; the two must
    // change together or the cells no longer match their titles.
    h += fmt::format(
        "<h3>Tuning: every field of the document{}</h3><table class=\"tuning\"><tr><th>field</th>"
        "<th>what it sets</th><th>{}</th>{}</tr>",
        versus ? "s" : "", versus ? escape(page.nameA()) : "value",
        versus ? "<th>" + escape(page.nameB()) + "</th>" : "");
    for (const std::string& p : paths) {
        const ConfigField* fa = lookup(a, p);
        const ConfigField* fb = lookup(b, p);
        // A document without the field has no say and the other one decides. Where both have it,
        // one that marks it unread is enough to grey the row.
        const bool read = (fa ? fa->read : true) && (fb ? fb->read : true);
        // A field missing from one side counts as a difference. The test on versus is needed
        // because fb is null in every row of a page with one document, which would otherwise mark
        // them all.
        const bool differs = versus && (!fa || !fb || fa->value != fb->value);
        std::string cls;
        if (differs) cls += " differs";
        if (!read) cls += " unread";
        std::string hint = hintOf(p);
        // Notes join the hint with "; ", so an unread field with a hint of its own would read
        // "bomb cool-down, s; not read by the game".
        if (!read) hint = hint.empty() ? "not read by the game" : hint + "; not read by the game";
        if (plan.sweep && p == plan.sweep->field)
            hint = (hint.empty() ? "" : hint + "; ") + "swept on this page";
        // Each class was added with a leading space, which substr(1) drops: " differs unread"
        // becomes "differs unread". The empty case is kept apart because substr(1) throws on an
        // empty string.
        h += fmt::format("<tr class=\"{}\"><th>{}</th><td class=\"hint\">{}</td><td>{}</td>",
                         cls.empty() ? "" : cls.substr(1), escape(p), escape(hint),
                         escape(fa ? fa->value : "-"));
        if (versus) h += fmt::format("<td>{}</td>", escape(fb ? fb->value : "-"));
        h += "</tr>";
    }
    h += "</table>";
    if (versus)
        h += "<p class=\"note\">Rows where B differs from A are marked yellow; greyed rows are "
             "fields the game never reads.</p>";
    else
        h += "<p class=\"note\">Greyed rows are fields the game never reads.</p>";
    return h + "</section>";
}

std::string howToReadSection(const Page& page) {
    std::string h =
        "<section class=\"card wide\"><h2>How to read this page</h2><p>Colour says what a "
        "difference means for the game, not whether a number went up: "
        "<span class=\"better\">better</span>, <span class=\"worse\">worse</span>, "
        "<span class=\"changed\">changed (neither way is better)</span> and "
        "<span class=\"same\">no clear difference</span> (the 95% interval holds 0). Which way "
        "is better for each figure:</p><table class=\"inputs\"><tr><th>figure</th><th>better "
        "when</th><th>why</th></tr>";
    const std::vector<Figure> compared = comparedFigures();
    for (const FigureSense& s : figureSenses()) {
        // The days' figures only on a page with days.
        const bool board = std::any_of(compared.begin(), compared.end(), [&](const Figure& f) {
            return s.key == std::string(f.key);
        });
        // Without days, a figure that comparedFigures does not list has no place on the page, so
        // its row is left out; with days, every figure that has a sense gets one.
        if (!board && page.plan.options.days == 0) continue;
        h += fmt::format("<tr><th>{}</th><td>{}</td><td>{}</td></tr>", escape(s.key),
                         goodName(s.good), escape(s.why));
    }
    h += "</table>";
    if (page.plan.options.days > 0)
        h += "<p class=\"note\">Days: each \"game\" above is one player's days, all its games "
             "together. Each day's charts are the players' mean; sources and sinks carry the "
             "names the game pays and takes by (a cash reward's origin, check_in, wheel, cases, "
             "skills, revive, wheel_stop, withdrawals); videos are named by their placement. A "
             "tier is within reach once the player's cash and board maximum would let the "
             "withdrawal screen pay it.</p>";
    if (page.plan.versusDocument || page.plan.sweep)
        h += "<p class=\"note\">A verdict needs the whole interval on one side of 0: with few "
             "games most differences are \"no clear difference\"; play more games to narrow "
             "the intervals.</p>";
    return h + "</section>";
}

}  // namespace report
