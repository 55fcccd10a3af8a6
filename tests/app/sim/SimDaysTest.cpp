// cubeharbor-sim --days as a designer runs it: a week of players the same whatever the jobs,
// the economy's sources and sinks adding up to the balances, offers answered as the policy
// says, bad policy files refused, and the days page in a browser.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/app/sim/SimProgram.h"

using nlohmann::json;

namespace {

class SimDays : public SimProgram {
  protected:
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Short days: one app start of one short game a day.
    static std::string days(int n, int players) {
        return "--days " + std::to_string(n) + " --games " + std::to_string(players) +
               " --sessions-a-day 1 --games-a-session 1 --max-minutes 2 --seed 4";
    }
};

// Gold is spent (revives and wheel stops bought with gold) and cash rewards both taken and
// refused, so every kind of entry is in the sums.
const char* kSpender = R"({"revive": {"plain": 1}, "wheel_stop": {"plain": 0.7, "refuse": 0.3},
    "cash_reward": {"plain": 0.5, "refuse": 0.5}})";

TEST_F(SimDays, AWeekIsTheSameWhateverTheJobsAndItsEntriesAddUpToTheBalances) {
    const std::string policy = file("spender.json", kSpender);
    Result one = run(days(7, 3) + " --jobs 1 --policy " + policy);
    Result four = run(days(7, 3) + " --jobs 4 --policy " + policy);
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_EQ(four.code, 0) << four.err;
    EXPECT_EQ(one.out, four.out);

    const json doc = json::parse(one.out);
    EXPECT_EQ(doc["invariant_violations"]["count"], 0) << doc["invariant_violations"].dump(2);
    const json& d = doc["days"];
    ASSERT_EQ(d["per_day"].size(), 7u);
    // Day by day: what came in less what went out is what the players hold at the day's end
    // (means over players, each rounded to 0.001).
    for (const char* currency : {"gold", "cash"}) {
        const std::string c = currency;
        double held = 0;
        for (const json& day : d["per_day"]) {
            held += day[c + "_earned"].get<double>() - day[c + "_spent"].get<double>();
            EXPECT_NEAR(held, day[c + "_balance"].get<double>(), 0.01)
                << c << " day " << day["day"];
        }
        // The sources and sinks make up the totals.
        double in = 0, out = 0;
        for (const auto& [k, v] : d["total"].items()) {
            if (k.rfind(c + "_earned.", 0) == 0) in += v.get<double>();
            if (k.rfind(c + "_spent.", 0) == 0) out += v.get<double>();
        }
        EXPECT_NEAR(in, d["total"][c + "_earned"].get<double>(), 0.01) << c;
        EXPECT_NEAR(out, d["total"][c + "_spent"].get<double>(), 0.01) << c;
    }
    // The stored balances the players end with.
    double gold = 0;
    for (const json& g : doc["games"]) gold += g["gold"].get<double>();
    EXPECT_NEAR(gold / 3, d["total"]["gold_balance"].get<double>(), 0.01);
    // Not vacuous: gold was spent where the game charges it, cash paid by the game's origins.
    EXPECT_GT(
        d["total"].value("gold_spent.revive", 0.0) + d["total"].value("gold_spent.wheel_stop", 0.0),
        0);
    EXPECT_GT(d["total"].value("gold_earned.check_in", 0.0), 0);
    EXPECT_GT(d["total"].value("cash_earned.block", 0.0), 0);
    EXPECT_EQ(doc["inputs"]["days"], 7);
}

TEST_F(SimDays, OffersAreAnsweredAsThePolicySays) {
    Result bot = run(days(2, 2) + " --jobs 2");
    const std::string none = file(
        "refuser.json",
        R"({"cash_reward": {"refuse": 1}, "merge_reward": {"plain": 1}, "check_in": {"plain": 1},
            "wheel": {"plain": 1}, "wheel_stop": {"refuse": 1}, "case": {"refuse": 1},
            "revive": {"refuse": 1}, "bomb": {"refuse": 1}, "puzzle": {"refuse": 1}})");
    Result refused = run(days(2, 2) + " --jobs 2 --policy " + none);
    ASSERT_EQ(bot.code, 0) << bot.err;
    ASSERT_EQ(refused.code, 0) << refused.err;
    const json b = json::parse(bot.out)["days"]["total"];
    const json r = json::parse(refused.out)["days"]["total"];
    // The bot's own rule takes the video wherever there is one.
    EXPECT_GT(b["videos"].get<double>(), 0);
    EXPECT_EQ(r["videos"].get<double>(), 0) << r.dump(2);
    EXPECT_EQ(r["revives"].get<double>(), 0);
    // The wheel never stopped, no case opened. (A cash reward cannot be refused before the
    // withdrawal screen has been seen: its only button collects.)
    for (const char* source :
         {"cash_earned.wheel", "gold_earned.wheel", "cash_earned.cases", "gold_earned.cases"})
        EXPECT_FALSE(r.contains(source)) << source;
    EXPECT_TRUE(b.contains("cash_earned.wheel"));
    EXPECT_GT(r.value("gold_earned.check_in", 0.0), 0);  // taken plain
}

TEST_F(SimDays, BadPolicyFilesAndDayOptionsAreRefusedSayingWhere) {
    struct Bad {
        const char* text;  // the policy file; nullptr: no such file
        const char* said;
    };
    const Bad bad[] = {
        {"{not json", "not JSON"},
        {"[1, 2]", "expected an object of offer kinds"},
        {R"({"revives": "bot"})", "revives: not an offer kind"},
        {R"({"revive": "sometimes"})", "revive: expected \"bot\" or chances"},
        {R"({"revive": {"plain": 1.5}})", "revive.plain: expected a chance from 0 to 1"},
        {R"({"revive": {"plain": 0.5}})", "revive: the chances sum to 0.5, not 1"},
        {R"({"revive": {"free": 1}})", "revive.free: not an answer"},
        {nullptr, "cannot be read"},
    };
    for (const Bad& b : bad) {
        const std::string path =
            b.text ? file("policy.json", b.text) : (dir_ / "none.json").string();
        Result r = run("--days 1 --games 1 --policy " + path);
        EXPECT_EQ(r.code, 2) << b.said;
        EXPECT_NE(r.err.find("cubeharbor-sim: the policy " + path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(b.said), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    for (const char* args : {"--days 0", "--days 366", "--sessions-a-day 2", "--days 2 --curves",
                             "--days 1 --sessions-a-day 0", "--days 1 --games-a-session x"}) {
        Result r = run(std::string(args) + " --games 1");
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("cubeharbor-sim: "), std::string::npos) << args;
    }
}

TEST_F(SimDays, AVersusOfDaysComparesTheEconomyAndItsPageDrawsWithNoNetwork) {
    const char* chromium = "/usr/bin/chromium";
    if (::access(chromium, X_OK) != 0)
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps installs it)";
    // B: the countdown lengthened by half.
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json");
    std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = R"(\"interval\":\"10\")";
    ASSERT_NE(doc.find(from), std::string::npos);
    doc.replace(doc.find(from), from.size(), R"(\"interval\":\"15\")");
    const std::string slower = file("slower.json", doc);
    const fs::path page = dir_ / "days.html";
    Result r = run(days(3, 2) + " --jobs 4 --versus " + slower + " --report " + page.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const json out = json::parse(r.out);
    const json& cmp = out["versus"]["days"]["greedy"];
    for (const char* k : {"gold_earned", "cash_earned", "videos", "revives"}) {
        ASSERT_TRUE(cmp.contains(k)) << k;
        EXPECT_TRUE(cmp[k].contains("verdict")) << k;
    }
    EXPECT_EQ(cmp["videos"]["good"], "higher");

    const std::string html = slurp(page);
    for (const char* asks : {" src=", "<link", "<iframe", "@import", "url("})
        EXPECT_EQ(html.find(asks), std::string::npos) << asks;
    EXPECT_NE(html.find("Gold a day, earned and spent"), std::string::npos);
    EXPECT_NE(html.find("<h2>Days: B: slower.json against A: "), std::string::npos);
    std::string browser = std::string(chromium) +
                          " --headless --disable-gpu --no-first-run --hide-scrollbars"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --disable-extensions"
                          " --host-resolver-rules=\"MAP * ~NOTFOUND\"" +
                          " --user-data-dir=" + (dir_ / "browser").string();
    if (::geteuid() == 0) browser += " --no-sandbox";
    const fs::path dom = dir_ / "dom.html";
    ASSERT_EQ(std::system((browser + " --dump-dom file://" + page.string() + " >" + dom.string() +
                           " 2>/dev/null")
                              .c_str()),
              0);
    const std::string after = slurp(dom);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(after, m,
                                  std::regex("<div id=\"render-status\" data-done=\"(\\w+)\" "
                                             "data-drawn=\"(\\d+)\" data-expected=\"(\\d+)\" "
                                             "data-errors=\"([^\"]*)\"")))
        << after.substr(0, 2000);
    EXPECT_EQ(m[1], "yes");
    EXPECT_EQ(m[4], "") << "script errors";
    EXPECT_GE(std::stoi(m[3]), 8);  // the days' charts and the board's
    EXPECT_EQ(m[2], m[3]) << "charts with ink";
}

}  // namespace
