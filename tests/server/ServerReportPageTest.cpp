// `report --html`: a page of charts drawn from what the database holds, which a browser opens
// with the network cut off and nothing to fetch.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "server/ServerCore.h"
#include "server/ServerReportPage.h"
#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

// Builds the report page in two ways and reads the bars of its charts back out of the markup. The
// first test works in process, calling a core whose clock is set by hand, so that events fall in
// known hours and days. The second runs the server program, stops it, has the report command write
// the page from the same database file, and opens that file in headless Chromium. Both pass the
// markup through chart, which cuts out one chart, and then barTitles.
const char* kForm = "application/x-www-form-urlencoded";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The chart's SVG element, empty when the page has none by that name.
std::string chart(const std::string& page, const std::string& name) {
    // The cut begins at the data-chart attribute, inside the opening tag, and stops before the
    // first closing svg tag. Without a closing tag it runs to the end of the page.
    size_t at = page.find("data-chart=\"" + name + "\"");
    if (at == std::string::npos) return {};
    size_t end = page.find("</svg>", at);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The titles of a chart's bars ("1001: 3"), in order.
std::vector<std::string> barTitles(const std::string& svg) {
    std::vector<std::string> titles;
    // Depends on the exact markup: class is the first attribute of the rect and the title follows
    // the tag with no space between. Other markup gives an empty list, not an error.
    const std::regex bar("<rect class=\"bar\"[^>]*><title>([^<]*)</title>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), bar), end; it != end; ++it)
        titles.push_back((*it)[1]);
    return titles;
}

// Values go in unencoded, so pass plain ones. An empty user still sends the userId field, with
// nothing in it.
std::string event(const std::string& code, const std::string& user) {
    return "gameCode=21007&userId=" + user + "&version=1&channel=c&operateId=" + code;
}

TEST(ServerReportPageTest, BinsByHourOverAFewDaysAndByDayBeyond) {
    TempDir dir;
    std::string error;
    auto db = openServerDatabase(dir.file("page.db"), true, 1, &error);
    ASSERT_TRUE(db) << error;
    // The core is given a bare pointer to the database, so db is declared first and destroyed
    // last.
    ServerCore core(ServerCoreConfig{{"21007"}, "{}", 64 * 1024}, db.get());
    // Each call installs a clock that returns its own copy of the given time, so everything sent
    // afterwards carries that same time until the next call.
    auto at = [&](const std::string& time) { core.clock = [time] { return time; }; };
    at("2026-03-01T10:15:00.000Z");
    core.log(event("1001", "100001"), kForm);
    core.log(event("1001", "100002"), kForm);
    // The last millisecond of the hour still belongs to the 12 o'clock bin.
    at("2026-03-01T12:59:59.999Z");
    core.log(event("9002", "100001"), kForm);
    core.log(event("1001", ""), kForm);  // before registration: no player

    auto page = buildReportPage(*db, "page.db", "now", &error);
    ASSERT_TRUE(page) << error;
    // The hour between with nothing is drawn empty.
    EXPECT_EQ(barTitles(chart(*page, "events-over-time")),
              (std::vector<std::string>{"2026-03-01T10 events: 2", "2026-03-01T11 events: 0",
                                        "2026-03-01T12 events: 2"}));
    // The event without a player counts here: two 1001 events at 10:15 and one at 12:59 make 3.
    EXPECT_EQ(barTitles(chart(*page, "events-by-code")),
              (std::vector<std::string>{"1001: 3", "9002: 1"}));
    // Player 100001 sent events in both hours but counts once, and the empty user id is not
    // counted, which leaves 2. Nobody has logged in yet, so there are no new players.
    EXPECT_EQ(
        barTitles(chart(*page, "players-per-day")),
        (std::vector<std::string>{"2026-03-01 new players: 0",
                                  "2026-03-01 active players (sent an event or a report): 2"}));
    EXPECT_NE(page->find("No server has started on this database yet."), std::string::npos);

    // 3 days, 21 hours and 45 minutes after the first event, which is far enough to change the
    // size of the bins.
    at("2026-03-05T08:00:00.000Z");
    // The login supplies the day's one new player. The two active ones are 100003, by a progress
    // report alone, and 100001, by an event.
    core.login("gameCode=21007&channel=c&version=1&randomKey=k1&idfa=a&packageName=p&country=");
    core.progress(
        "gameCode=21007&userId=100003&gameVersion=1&channel=c&resource1=1&resource2=2"
        "&resource3=3&resource4=4&resource5=5&resource6=6&resource7=7",
        kForm);
    core.log(event("1001", "100001"), kForm);
    // The key and value hold characters that HTML must escape. The page is also expected to lay
    // the document out afresh, with a space after the colon that the stored text lacks.
    ASSERT_TRUE(db->recordServedConfig(R"({"code":0,"data":{"a<b":"x&y"}})",
                                       "2026-03-05T07:00:00.000Z", &error));
    page = buildReportPage(*db, "page.db", "now", &error);
    ASSERT_TRUE(page) << error;
    // Beyond three days the bins are days.
    EXPECT_EQ(barTitles(chart(*page, "events-over-time")),
              (std::vector<std::string>{"2026-03-01 events: 4", "2026-03-02 events: 0",
                                        "2026-03-03 events: 0", "2026-03-04 events: 0",
                                        "2026-03-05 events: 1"}));
    const auto players = barTitles(chart(*page, "players-per-day"));
    // Two bars a day, new before active, over five days. Day n, counted from 0, has bars 2n and
    // 2n+1, so 5 March has 8 and 9.
    ASSERT_EQ(players.size(), 10u);
    EXPECT_EQ(players[8], "2026-03-05 new players: 1");
    EXPECT_EQ(players[9], "2026-03-05 active players (sent an event or a report): 2");
    // The document is shown as text, never as markup.
    EXPECT_NE(page->find("&quot;a&lt;b&quot;: &quot;x&amp;y&quot;"), std::string::npos);
}

TEST(ServerReportPageTest, ABrowserOpensThePageWithNothingToFetch) {
    TempDir dir;
    const std::string db = dir.file("server.db");
    std::ofstream(dir.file("doc.json")) << R"({"code":0,"msg":"","data":{"shop_price":"199"}})";
    {
        // The inner block ends the server process before the report command reads its database.
        ServerProcess server(
            {"--db", db, "--data-dir", dir.file("data"), "--config-doc", dir.file("doc.json")});
        ASSERT_TRUE(server.started()) << server.errText();
        httplib::Client client("127.0.0.1", server.port());
        // Everything but the random key is the same in both logins, and they must still count as
        // two players in the page.
        for (const char* key : {"17000000000001", "17000000000002"}) {
            auto res =
                client.Get(std::string("/api/client/user/getId?gameCode=21007&channel=c"
                                       "&version=1&idfa=a&packageName=p&country=&randomKey=") +
                           key);
            ASSERT_TRUE(res && res->status == 200);
        }
        for (const char* code : {"1001", "1001", "9002"})
            ASSERT_EQ(client.Post("/api/client/log", event(code, "100001"), kForm)->status, 200);
    }
    const std::string page = dir.file("report.html");
    auto result = runServerCommand({"report", "--db", db, "--html", page});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string html = readFile(page);
    // Ways in which a page can load something else. Scripts are ruled out altogether, inline ones
    // too.
    for (const char* asks : {" src=", "<link", "<iframe", "@import", "url(", "<script"})
        EXPECT_EQ(html.find(asks), std::string::npos) << asks;
    // A page and a listing of records cannot be asked for together: the command exits with 2.
    EXPECT_EQ(runServerCommand({"report", "--db", db, "--html", page, "--records"}).exitCode, 2);

    const char* chromium = "/usr/bin/chromium";
    // Comes after the checks that need no browser, so those run on every machine.
    if (::access(chromium, X_OK) != 0)
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps installs it): the "
                        "page is not opened in a browser";
    // The resolver rule makes every host name fail to resolve, and its quotes keep the shell from
    // touching the star and the tilde. The profile folder is a fresh one inside the test's own
    // folder.
    std::string browser = std::string(chromium) +
                          " --headless --disable-gpu --no-first-run --disable-extensions"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --host-resolver-rules=\"MAP * ~NOTFOUND\"" +
                          " --user-data-dir=" + dir.file("browser");
    if (::geteuid() == 0) browser += " --no-sandbox";  // Chromium refuses root otherwise
    const std::string dom = dir.file("dom.html");
    ASSERT_EQ(
        std::system((browser + " --dump-dom file://" + page + " >" + dom + " 2>/dev/null").c_str()),
        0);
    const std::string opened = readFile(dom);
    // What the browser built from the page: every chart with its bars, the configuration.
    EXPECT_EQ(barTitles(chart(opened, "events-by-code")),
              (std::vector<std::string>{"1001: 2", "9002: 1"}))
        << opened.substr(0, 3000);
    // These events carry the real time, so the bars are counted and their titles left alone: one
    // hour, then one day with its two bars.
    EXPECT_EQ(barTitles(chart(opened, "events-over-time")).size(), 1u);
    EXPECT_EQ(barTitles(chart(opened, "players-per-day")).size(), 2u);
    EXPECT_NE(opened.find("<b id=\"players\">2</b>"), std::string::npos);
    // Plain quotes here, where the first test looks for &quot;, because a browser writing out its
    // document does not escape quotes in text.
    EXPECT_NE(opened.find("\"shop_price\": \"199\""), std::string::npos);
}

}  // namespace
}  // namespace ch::server::testing
