// cubeharbor-sim as a designer runs it: its refusals, a sweep of one field, a run stopped by
// a signal or its real-time bound, and the page of a sweep with its curves in a browser.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/app/sim/SimProgram.h"

using nlohmann::json;

namespace {

// Each test starts the built program and judges it by its exit code, the text it wrote and the
// files it left in the test's folder. The codes differ by outcome: 2 for refused options, 1 for
// unreadable game documents, 128 plus the signal number for a stopped run. Results on standard
// output are parsed as JSON, while the page is searched as text and then opened in a browser. Most
// runs go through run, which blocks; the stop test needs a process to signal, so it forks and
// polls with waitFor.
TEST_F(SimProgram, BadOptionsAreRefusedWithTheProgramsName) {
    Result v = run("--version");
    EXPECT_EQ(v.code, 0);
    // regex_match must cover the whole output, so an extra line or a missing newline fails.
    EXPECT_TRUE(std::regex_match(v.out, std::regex("cubeharbor-sim [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << v.out;

    struct Bad {
        const char* args;
        const char* says;
    };
    // The second text is a fragment that the message must contain, so wording around it may change
    // freely.
    for (const Bad& b :
         {Bad{"--games 0", "--games 0: expected a whole number from 1"},
          Bad{"--games abc", "--games abc: expected a whole number"},
          Bad{"--games 3x", "--games 3x"},
          Bad{"--seed -1", "--seed -1: expected a whole number from 0"},
          Bad{"--seed 1.5", "--seed 1.5"}, Bad{"--no-such-option", "no-such-option"},
          Bad{"--bot lucky", "lucky"}, Bad{"--sweep Init.nope=1:2:1", "no field nope"},
          Bad{"--sweep Init.interval=16:8:1", "TO is below FROM"},
          Bad{"--sweep Init.interval=8:16:0", "STEP must be above 0"},
          Bad{"--sweep Init.interval", "FIELD=FROM:TO:STEP"},
          Bad{"--sweep Init.revive_limit=0:2:1", "at 0 the document does not read"},
          Bad{"--sweep ServerData.apple_pie=1:2:1", "not a number"}}) {
        // The short game limit keeps the run small should a bad option be accepted after all.
        Result r = run(std::string("--max-minutes 0.1 ") + b.args);
        EXPECT_EQ(r.code, 2) << b.args;
        EXPECT_EQ(r.out, "") << b.args;
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix.
        EXPECT_EQ(r.err.rfind("cubeharbor-sim: ", 0), 0u) << b.args << ": " << r.err;
        EXPECT_NE(r.err.find(b.says), std::string::npos) << b.args << ": " << r.err;
    }
    const std::string other = (dir_ / "other.json").string();
    fs::copy_file(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json", other);
    // The second document is a plain copy of the packaged one, so the refusal comes from giving
    // both options together.
    Result both = run("--games 1 --versus " + other + " --sweep Init.interval=8:9:1");
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("one at a time"), std::string::npos) << both.err;
}

// A copy of the program away from the game's documents must say so, not report empty games.
TEST_F(SimProgram, WithoutTheGamesDocumentsItStopsAndSaysSo) {
    // run always starts the program in the build folder, so this test copies the binary and builds
    // its own command.
    const fs::path alone = dir_ / "bin" / "cubeharbor-sim";
    fs::create_directories(alone.parent_path());
    fs::copy_file(sim(), alone);
    const std::string cmd = alone.string() + " --games 1 >" + (dir_ / "out.txt").string() + " 2>" +
                            (dir_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    // An unreadable document gives 1, which a caller can tell from the 2 of a bad option.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(slurp(dir_ / "out.txt"), "");
    const std::string err = slurp(dir_ / "err.txt");
    EXPECT_NE(err.find("cubeharbor-sim: a packaged document of the game does not read"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("LocationData.json"), std::string::npos) << err;
}

TEST_F(SimProgram, ASweepPlaysTheSameSeedsAtEachValueWhateverTheJobs) {
    // With --curves each run also carries its survival and progression, which are checked below.
    const std::string args =
        "--games 4 --seed 6 --max-minutes 1.5 --bot greedy,random --curves "
        "--sweep Init.interval=6:14:4";
    Result one = run(args + " --jobs 1");
    Result four = run(args + " --jobs 4");
    ASSERT_EQ(one.code, 0) << one.err;
    // The output is compared byte for byte, so neither the number of jobs nor the order in which
    // games finish may show in it.
    EXPECT_EQ(one.out, four.out);
    const json doc = json::parse(one.out);
    EXPECT_EQ(doc["inputs"]["sweep"], "Init.interval=6:14:4");
    EXPECT_FALSE(doc.contains("partial"));
    const json& runs = doc["runs"];
    ASSERT_EQ(runs.size(), 6u);  // three values, two bots
    const double values[] = {6, 10, 14};
    for (size_t r = 0; r < 6; ++r) {
        // Runs are ordered by value first and by bot within it: run 3 has values[3 / 2] = 10 and,
        // being odd, the random bot.
        EXPECT_EQ(runs[r]["sweep_value"].get<double>(), values[r / 2]) << r;
        EXPECT_EQ(runs[r]["bot"], r % 2 ? "random" : "greedy");
        // Game g has the same seed in all six runs, so a difference between values is not one of
        // seeds.
        for (size_t g = 0; g < 4; ++g)
            EXPECT_EQ(runs[r]["games"][g]["seed"], runs[0]["games"][g]["seed"]);
        const json& curve = runs[r]["curves"]["survival"];
        // At time 0 the whole share of games is still under way.
        EXPECT_EQ(curve["still_going"][0], 1.0);
        EXPECT_EQ(curve["minutes"].size(), curve["still_going"].size());
        EXPECT_FALSE(runs[r]["curves"]["progression"].empty());
    }
    // A longer countdown gives longer games: the sweep must see the field it set.
    const json& length = doc["sweep"]["bots"]["greedy"]["virtual_seconds"];
    ASSERT_EQ(length["mean"].size(), 3u);
    // Run 0 is the greedy bot at the first value, 6, so the sweep's table must repeat that run's
    // own mean.
    EXPECT_EQ(length["mean"][0], runs[0]["summary"]["virtual_seconds"]["mean"]);
    EXPECT_LT(length["mean"][0].get<double>(), length["mean"][2].get<double>());
    for (size_t v = 0; v < 3; ++v) {
        // Each interval is a low and high pair that must enclose its mean.
        EXPECT_LE(length["ci95"][v][0].get<double>(), length["mean"][v].get<double>());
        EXPECT_GE(length["ci95"][v][1].get<double>(), length["mean"][v].get<double>());
    }
    EXPECT_EQ(length["first_to_last"]["good"], "higher");
}

// A run waits for its games; the test waits for the run's answer, at most this long.
int waitFor(pid_t pid, std::chrono::seconds limit) {
    // The steady clock is not moved by changes of the system time, so the limit holds.
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, and the loop polls every 50 ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The killed child has been reaped by now, so no zombie is left; -1 cannot be mistaken
            // for an exit code, which is 0 to 255.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A death by signal is folded into the shell's convention: SIGTERM, 15, gives 143, the same as
    // a program that exits with 143 itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SimProgram, AStoppedRunWritesTheGamesPlayedSoFarMarkedPartial) {
    const fs::path out = dir_ / "out.json", page = dir_ / "page.html";
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Forking gives the test the simulator's own process id; std::system would block and keep
        // the id to itself.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The redirected streams survive execl, which returns only on failure; _exit then ends
            // the child without running the test program's exit handlers.
            std::freopen(out.c_str(), "w", stdout);
            std::freopen((dir_ / "err.txt").c_str(), "w", stderr);
            ::execl(sim().c_str(), "cubeharbor-sim", "--games", "100000", "--jobs", "2",
                    "--max-minutes", "0.5", "--report", page.c_str(), nullptr);
            ::_exit(127);
        }
        // Long enough for some games to end (a half-minute game plays in a fraction of a
        // second, in the sanitizer build too, with a margin for a loaded machine).
        std::this_thread::sleep_for(std::chrono::seconds(8));
        ::kill(pid, signal);
        // The program must wind up within a minute of the signal, with code 143 for SIGTERM or 130
        // for SIGINT.
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 128 + signal);
        // Exceptions are off, so a document cut short comes back as discarded and its beginning
        // can be printed.
        const json doc = json::parse(slurp(out), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << slurp(out).substr(0, 300);
        ASSERT_TRUE(doc.contains("partial"));
        EXPECT_NE(doc["partial"]["reason"].get<std::string>().find(signal == SIGTERM ? "SIGTERM"
                                                                                     : "SIGINT"),
                  std::string::npos);
        // The count must lie strictly between none and the 100000 asked for, which proves the run
        // was cut while playing.
        const size_t played = doc["games"].size();
        EXPECT_GT(played, 0u);
        EXPECT_LT(played, 100000u);
        EXPECT_EQ(doc["partial"]["games_played"], played);
        // Games interrupted by the stop must not be recorded as crashes.
        for (const json& g : doc["games"]) EXPECT_NE(g["ended"], "crashed");
        const std::string html = slurp(page);
        EXPECT_NE(html.find("class=\"partial\""), std::string::npos);
        // The closing tag shows that the page was written to its end despite the stop.
        EXPECT_NE(html.find("</html>"), std::string::npos);
        EXPECT_NE(slurp(dir_ / "err.txt").find("cubeharbor-sim: stopped by"), std::string::npos);
    }

    // 0.15 minutes is 9 seconds of real time; reaching this bound is a normal end with code 0,
    // though the result is still marked partial.
    Result bounded = run("--games 100000 --jobs 2 --max-minutes 0.5 --max-wall-minutes 0.15");
    EXPECT_EQ(bounded.code, 0) << bounded.err;
    const json doc = json::parse(bounded.out);
    EXPECT_NE(doc["partial"]["reason"].get<std::string>().find("--max-wall-minutes"),
              std::string::npos);
    EXPECT_GT(doc["games"].size(), 0u);
}

TEST_F(SimProgram, TheSweepPageWithItsCurvesDrawsInABrowserWithNoNetwork) {
    const char* chromium = "/usr/bin/chromium";
    if (::access(chromium, X_OK) != 0)
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps installs it)";
    const fs::path page = dir_ / "sweep.html";
    Result r =
        run("--games 6 --max-minutes 2 --sweep Init.interval=6:14:4 --report " + page.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string html = slurp(page);
    // These are ways a page can ask for another resource; the space before src= keeps names such
    // as data-src from matching.
    for (const char* asks : {" src=", "<link", "<iframe", "@import", "url("})
        EXPECT_EQ(html.find(asks), std::string::npos) << asks;
    // The documents' names in the legends, the field in the tuning table.
    EXPECT_NE(html.find("Init.interval = 6, packaged LocationData.json"), std::string::npos);
    EXPECT_NE(html.find("swept on this page"), std::string::npos);
    EXPECT_NE(html.find("The time limit cut games"), std::string::npos);

    // The resolver rule makes host lookups fail, and the profile goes into the test's folder so
    // that TearDown removes it.
    std::string browser = std::string(chromium) +
                          " --headless --disable-gpu --no-first-run --hide-scrollbars"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --disable-extensions"
                          " --host-resolver-rules=\"MAP * ~NOTFOUND\"" +
                          " --user-data-dir=" + (dir_ / "browser").string();
    if (::geteuid() == 0) browser += " --no-sandbox";  // Chromium refuses root otherwise
    const fs::path dom = dir_ / "dom.html";
    // --dump-dom prints the document after its scripts have run, so this file holds what they drew
    // and reported, unlike the page on disk.
    ASSERT_EQ(std::system((browser + " --dump-dom file://" + page.string() + " >" + dom.string() +
                           " 2>/dev/null")
                              .c_str()),
              0);
    const std::string after = slurp(dom);
    // The matches point into the searched string, so the text must stay in a named variable while
    // m is used.
    std::smatch m;
    // The groups are, in order, done, drawn, expected and errors; the pattern depends on the
    // attributes keeping this order and spacing.
    ASSERT_TRUE(std::regex_search(after, m,
                                  std::regex("<div id=\"render-status\" data-done=\"(\\w+)\" "
                                             "data-drawn=\"(\\d+)\" data-expected=\"(\\d+)\" "
                                             "data-errors=\"([^\"]*)\"")))
        << after.substr(0, 2000);
    EXPECT_EQ(m[1], "yes");
    EXPECT_EQ(m[4], "") << "script errors";
    // Eight figures against the value, the first-to-last verdicts, survival and two
    // progression charts.
    EXPECT_EQ(m[3], "12");
    // Comparing the page's own two counts catches a chart that was set up but stayed blank.
    EXPECT_EQ(m[2], m[3]) << "charts with ink";
}

}  // namespace
