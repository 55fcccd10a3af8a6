// What the simulator reads into its figures: a field of the document set for a sweep, the
// fields the game never reads, the survival and progression curves, and the verdicts.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/sim/ConfigFields.h"
#include "app/sim/Curves.h"
#include "app/sim/Sweep.h"
#include "app/sim/Verdicts.h"

namespace {

using nlohmann::json;

// Calls the simulator's reading and reckoning functions directly, with no game played. The
// configuration tests start from the packaged document, change a field or add one, and look at the
// text or listing that comes back. The curve and verdict tests build small results by hand, so the
// expected shares, medians and percentages can be worked out on paper. Functions that can refuse
// return an empty optional and explain themselves through an error string, which the tests clear
// between cases.
std::string packaged() {
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The init record is stored as JSON text inside a string, so the document is parsed once and that
// string once more.
json initOf(const std::string& document) {
    return json::parse(json::parse(document)["data"]["init"].get<std::string>());
}

TEST(SimConfigFields, ASweptFieldIsSetWhereItIsAndAsItIsWritten) {
    const std::string doc = packaged();
    std::string error;
    // Quoted numbers stay quoted text, in the record inside `init`.
    std::optional<std::string> d = withField(doc, "Init.interval", 12.5, error);
    ASSERT_TRUE(d) << error;
    // The comparison is with a string: a bare number 12.5 in the record would not equal it.
    EXPECT_EQ(initOf(*d)["interval"], "12.5");
    // Setting one field must leave its neighbours as they were.
    EXPECT_EQ(initOf(*d)["saw_price"], initOf(doc)["saw_price"]);
    // A record in a list, by brackets or by dots.
    for (const char* path : {"Init.numCreate[1].p", "Init.numCreate.1.p"}) {
        // Each pass starts again from doc, so the second path form cannot pass on the first one's
        // change.
        d = withField(doc, path, 0.3, error);
        ASSERT_TRUE(d) << path << ": " << error;
        EXPECT_EQ(initOf(*d)["numCreate"][1]["p"], "0.3") << path;
        EXPECT_EQ(initOf(*d)["numCreate"][0], initOf(doc)["numCreate"][0]);
    }
    d = withField(doc, "ServerData.inter_freq", 90, error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(json::parse(*d)["data"]["inter_freq"], "90");

    struct Bad {
        const char* path;
        const char* says;
    };
    // The cases cover an unknown name, a path without its record, an index past the end, and
    // targets that are text, a list or a whole record.
    for (const Bad& b :
         {Bad{"Init.nope", "no field nope"}, Bad{"interval", "from Init or ServerData"},
          Bad{"Init.numCreate[40].p", "none numbered 40"},
          Bad{"ServerData.apple_pie", "not a number"}, Bad{"Init.numCreate", "a list"},
          Bad{"Init.numCreate[0]", "a record"}}) {
        // Without this, a message left by the case before could satisfy the search below.
        error.clear();
        EXPECT_FALSE(withField(doc, b.path, 1, error)) << b.path;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.path << ": " << error;
    }
}

TEST(SimConfigFields, EveryFieldIsListedAndTheUnreadOnesAreMarked) {
    json doc = json::parse(packaged());
    doc["data"]["surplus"] = "7";  // a key no reader knows
    const std::vector<ConfigField> fields = configFields(doc.dump());
    // Returns a pointer into fields, or null for a path that is not listed, so a bare EXPECT_TRUE
    // on it tests presence.
    auto find = [&](const std::string& path) -> const ConfigField* {
        for (const ConfigField& f : fields)
            if (f.path == path) return &f;
        return nullptr;
    };
    // Every key of the tuning record and of the switch record is there.
    const json init = initOf(doc.dump());
    for (const auto& [key, value] : init.items()) {
        // A list of records is listed element by element, so numCreate is looked up as
        // Init.numCreate[0]; an empty list or one of plain values stands under its own key.
        const bool list = value.is_array() && !value.empty() && value[0].is_object();
        EXPECT_TRUE(find("Init." + key + (list ? "[0]" : ""))) << key;
    }
    for (const auto& [key, value] : doc["data"].items()) {
        // The init string is skipped because its contents are listed under Init paths instead.
        if (key != "init") {
            EXPECT_TRUE(find("ServerData." + key)) << key;
        }
    }
    ASSERT_TRUE(find("Init.interval"));
    EXPECT_TRUE(find("Init.interval")->read);
    // Lists and records are flattened to one line of text: list values joined by slashes, record
    // fields as name and value pairs.
    EXPECT_EQ(find("Init.checkin")->value, "10 / 20 / 30 / 40 / 50 / 60 / 150");
    EXPECT_EQ(find("Init.numCreate[0]")->value, "min 1, max 6, m 1, n 1, p 0.5");
    EXPECT_TRUE(find("ServerData.inter_freq")->read);
    EXPECT_FALSE(find("ServerData.ad_limit")->read);
    EXPECT_FALSE(find("ServerData.surplus")->read);
    // A field can be unread inside Init too, not just among the ServerData switches.
    EXPECT_FALSE(find("Init.shop[0]")->read);
}

TEST(SimConfigFields, ADifferenceOnlyInUnreadFieldsIsToldApart) {
    const std::string a = packaged();
    json unread = json::parse(a);
    unread["data"]["ad_limit"] = "99";
    unread["data"]["surplus"] = "1";
    std::string error;
    // The game reads interval, so this document differs from the packaged one in a field that
    // counts.
    const std::string read = *withField(a, "Init.interval", 20, error);
    EXPECT_TRUE(differOnlyInUnreadFields(a, unread.dump()));
    EXPECT_FALSE(differOnlyInUnreadFields(a, read));
    // Identical documents give false: the answer is true only when there is some difference.
    EXPECT_FALSE(differOnlyInUnreadFields(a, a));
    // The same fields in another layout: nothing differs at all.
    EXPECT_FALSE(differOnlyInUnreadFields(a, json::parse(a).dump(4)));
    // Text that does not parse gives false and must not throw.
    EXPECT_FALSE(differOnlyInUnreadFields(a, "{ not json"));
}

TEST(SimSweep, RangesGiveTheirValuesAndBadOnesAreRefused) {
    std::string error;
    std::optional<Sweep> s = parseSweep("Init.interval=8:16:2", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->field, "Init.interval");
    // Both ends belong to the range: 8 to 16 by 2 gives five values.
    EXPECT_EQ(s->values, (std::vector<double>{8, 10, 12, 14, 16}));
    // Decimal steps land on the values written, TO included.
    s = parseSweep("Init.numCreate[0].p=0.1:0.5:0.1", error);
    ASSERT_TRUE(s) << error;
    // The doubles are compared exactly. Adding 0.1 three times gives 0.30000000000000004, so
    // values built by plain accumulation would fail here.
    EXPECT_EQ(s->values, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(fieldNumber(s->values[2]), "0.3");

    // Equal ends are refused as well as reversed ones, and 0:1000:1 would ask for 1001 values.
    for (const char* bad : {"Init.interval", "=1:2:1", "Init.interval=8:16", "Init.interval=a:16:1",
                            "Init.interval=8:16:0", "Init.interval=8:16:-1", "Init.interval=16:8:1",
                            "Init.interval=8:8:1", "Init.interval=0:1000:1"}) {
        error.clear();
        EXPECT_FALSE(parseSweep(bad, error)) << bad;
        // Whatever the fault, the message names the option it came from.
        EXPECT_NE(error.find("--sweep"), std::string::npos) << bad << ": " << error;
    }
}

// Takes minutes, while the figures hold seconds: game(2, "game_over") lasts 120. Other figures
// keep their defaults.
GameFigures game(double minutes, const char* ended) {
    GameFigures g;
    g.virtualSeconds = minutes * 60;
    g.ended = ended;
    return g;
}

TEST(SimCurves, GamesCutByTheTimeLimitAreNotCountedAsEnded) {
    SimResult r;
    // The cut games run slightly past the limit of 3, as 3.02 and 3.01, yet the curve must stop at
    // 3.
    r.games = {game(1, "game_over"), game(2, "game_over"), game(3.02, "time_limit"),
               game(3.01, "time_limit"), game(0, "crashed")};
    const SurvivalCurve c = survival(r, 3);
    ASSERT_FALSE(c.minutes.empty());
    EXPECT_EQ(c.minutes.front(), 0);
    EXPECT_NEAR(c.minutes.back(), 3, 1e-9);
    // Points are matched within a tolerance because the times are computed; -1 is no possible
    // share, so a missing point also fails the comparison.
    auto at = [&](double t) {
        for (size_t i = 0; i < c.minutes.size(); ++i)
            if (std::abs(c.minutes[i] - t) < 1e-9) return c.share[i];
        ADD_FAILURE() << "no point at " << t;
        return -1.0;
    };
    // The crashed game leaves at 0 without ending; four games are then under way.
    EXPECT_DOUBLE_EQ(at(0.5), 1);
    // One of the four games has ended by minute 1, leaving 3/4; the second ends at 2, leaving 2/4.
    EXPECT_DOUBLE_EQ(at(1), 0.75);
    EXPECT_DOUBLE_EQ(at(2.5), 0.5);
    EXPECT_DOUBLE_EQ(at(3), 0.5);  // the cut games are still going at the limit
    // This share counts the crashed game too: 2 cut games of 5, not of the 4 behind the curve.
    EXPECT_DOUBLE_EQ(c.cutShare, 0.4);
    // With no games there is no curve, rather than a division by zero.
    EXPECT_TRUE(survival(SimResult{}, 3).minutes.empty());
}

TEST(SimCurves, ProgressionTakesTheFirstMomentEachMaximumWasReached) {
    SimResult r;
    GameFigures a = game(5, "game_over"), b = game(5, "game_over");
    // Each milestone gives the board's maximum, the seconds when it was reached and the rises by
    // then.
    a.milestones = {{5, 0, 0}, {6, 60, 4}, {8, 120, 10}};  // 7 skipped: reached with 8
    b.milestones = {{5, 0, 0}, {6, 180, 8}};
    r.games = {a, b};
    const std::vector<ProgressionStep> p = progression(r);
    // There is a row for each maximum from 5 to 8, including 7, which neither game lists.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].boardMax, 5);
    EXPECT_EQ(p[1].games, 2);
    EXPECT_DOUBLE_EQ(p[1].minutes, 2);  // median of 1 and 3
    // The median of 4 and 8 rises.
    EXPECT_DOUBLE_EQ(p[1].rises, 6);
    EXPECT_EQ(p[2].boardMax, 7);
    EXPECT_EQ(p[2].games, 1);
    // One of the two games got as far as 7, and it takes the time of its 8: 120 seconds, or 2
    // minutes.
    EXPECT_DOUBLE_EQ(p[2].share, 0.5);
    EXPECT_DOUBLE_EQ(p[2].minutes, 2);
    EXPECT_EQ(p[3].boardMax, 8);
}

TEST(SimVerdicts, ColourFollowsTheFiguresGoodDirectionNotTheSign) {
    struct Case {
        const char* key;
        double low, high;
        Verdict verdict;
    };
    // An interval clear of 0 gets a verdict by the figure's good direction, or Changed where it
    // has none. One that spans 0 or merely touches it, like [0, 2], stays Unclear.
    for (const Case& c :
         {Case{"virtual_seconds", 1, 3, Verdict::Better},
          Case{"virtual_seconds", -3, -1, Verdict::Worse},
          Case{"game_over_share", -0.3, -0.1, Verdict::Better},
          Case{"game_over_share", 0.1, 0.3, Verdict::Worse},
          Case{"rises_per_minute", 0.5, 1, Verdict::Changed},
          Case{"rises_per_minute", -1, -0.5, Verdict::Changed},
          Case{"score", -1, 2, Verdict::Unclear}, Case{"score", 0, 2, Verdict::Unclear}}) {
        Comparison cmp;
        cmp.key = c.key;
        cmp.low = c.low;
        cmp.high = c.high;
        EXPECT_EQ(verdictOf(cmp), c.verdict) << c.key << " [" << c.low << ", " << c.high << "]";
    }
    // Every compared figure has its direction stated.
    for (const char* key :
         {"virtual_seconds", "moves", "merges", "rises", "now_max", "top_cubes", "score", "gold",
          "cash_cubes", "rises_per_minute", "merges_per_move", "game_over_share"}) {
        bool listed = false;
        // Wrapping the key in std::string compares the text, not the addresses.
        for (const FigureSense& s : figureSenses()) listed |= s.key == std::string(key);
        EXPECT_TRUE(listed) << key;
    }
    Comparison c;
    // Everything is taken relative to a: 10 / 40 is 25%, and the bounds 2 / 40 and 20 / 40 are 5%
    // and 50%.
    c.a = 40;
    c.difference = 10;
    c.low = 2;
    c.high = 20;
    const std::optional<PercentChange> p = percentChange(c);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->change, 25);
    EXPECT_DOUBLE_EQ(p->low, 5);
    EXPECT_DOUBLE_EQ(p->high, 50);
    c.a = 0;
    // A base of 0 has no percentage, so the result is empty.
    EXPECT_FALSE(percentChange(c));
}

}  // namespace
