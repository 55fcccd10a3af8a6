// End-to-end runs of the built programs: scripts played by `cubeharbor --headless` on a real
// store in a fresh data folder, and `cubeharbor-sim` reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fmt/format.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the built programs as child processes and checks their exit codes, their error text and the
// JSON they print. The fixture gives each test its own folder; a script text is written there and
// played by the headless game on the `data` folder beneath it, and the test reads the printed
// lines as JSON. That data folder outlives a single run, so several runs in one test share a store
// unless the test removes it in between. Other tests drive the simulator, the store's inspector, a
// browser on the report page, or a game that is killed in mid-play and started again.
struct Result {
    int code = -1;
    std::string out, err;
    // Reads standard output as one JSON document per line. json::parse throws on a line that is
    // not JSON, an empty one included, so stray text on standard output fails the test that calls
    // this.
    std::vector<json> lines() const {
        std::vector<json> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) v.push_back(json::parse(line));
        return v;
    }
};

class Programs : public ::testing::Test {
  protected:
    // The folder's name joins the process id and the test's name, so tests run in parallel by
    // separate processes do not share one. Anything left there by an earlier process with the same
    // id is removed first, because a leftover store would change how a game starts.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("app_cubeharbor_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Puts a text into the test's folder and returns the full path for use in a command line. The
    // stream is a temporary that closes at the end of its statement, so the text is on file before
    // the path is handed out. A second write under the same name replaces the first.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }

    // `env` stands before the program's path in the shell command, so it can hold variable
    // assignments or a wrapper such as `timeout 30`. Standard output is read to its end before
    // pclose waits for the child; standard error goes to a file, so the child cannot block on a
    // second pipe that nobody empties. `code` stays -1 if popen fails or the command does not exit
    // normally.
    Result run(const std::string& program, const std::string& args, const std::string& env = "") {
        const std::string err = (dir_ / "stderr.txt").string();
        const std::string cmd =
            env + " " + std::string(CH_BINARY_DIR) + "/app/" + program + " " + args + " 2>" + err;
        Result r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        std::ostringstream text;
        text << in.rdbuf();
        r.err = text.str();
        return r;
    }

    // Each call rewrites script.txt but leaves the `data` folder alone, so a second call in the
    // same test plays on the store the first one left. `extra` goes at the end of the command line
    // and carries further options such as --seed.
    Result script(const std::string& text, const std::string& extra = "") {
        return run("cubeharbor", "--headless --data-dir " + (dir_ / "data").string() +
                                     " --script " + write("script.txt", text) + " " + extra);
    }

    // Root of what a test writes: scripts, captured error text and the `data` folder. TearDown
    // removes the whole tree.
    fs::path dir_;
};

// Setting new_user first puts the store in the state that the guided first launch leaves behind,
// so play begins without the guide. Of the four commands only `board` prints, so this text alone
// yields one line of JSON.
constexpr const char* kFreshGame =
    "store set new_user true as bool\n"
    "start 5\n"
    "settle\n"
    "board\n";

// Turns a board's cubes into strings such as "2,-1=4", which is column 2, row -1, number 4. As a
// set, two boards compare equal whatever order their cubes are listed in; a cube's other fields
// take no part.
std::set<std::string> cubeSet(const json& board) {
    std::set<std::string> s;
    for (const json& c : board["cubes"])
        s.insert(c["loc"].get<std::string>() + "=" + std::to_string(c["n"].get<int>()));
    return s;
}

TEST_F(Programs, AFreshGameShowsThreeGeneratedRows) {
    Result r = script(kFreshGame);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 1u);
    const json& b = lines[0];
    // Six columns in each of three rows: 6 * 3 = 18.
    EXPECT_EQ(b["cubes"].size(), 18u);
    for (const char* key : {"links", "held", "nowMax", "maxNumberCount", "score", "combo",
                            "nowTime", "isTimeStart", "isPause", "gameOver"})
        EXPECT_TRUE(b.contains(key)) << key;
    EXPECT_EQ(b["nowMax"], 5);
    EXPECT_EQ(b["isTimeStart"], true);
    EXPECT_EQ(b["gameOver"], false);
    std::set<int> rows;
    for (const json& c : b["cubes"]) {
        const std::string loc = c["loc"];
        // `loc` is "column,row": for "4,-1" the text after the comma is "-1", so the row is -1.
        rows.insert(std::stoi(loc.substr(loc.find(',') + 1)));
        EXPECT_GE(c["n"].get<int>(), 1);
        EXPECT_LE(c["n"].get<int>(), 4);  // board maximum 5: numbers below it
    }
    EXPECT_EQ(rows, (std::set<int>{-1, 0, 1}));
}

TEST_F(Programs, TheSameSeedReplaysTheSameGameAndAnotherSeedDoesNot) {
    const std::string moves = std::string(kFreshGame) +
                              "press 0 1\ndrag 0 5\ndrag 4 5\nrelease\nsettle\nwait 2.5\nboard\n";
    Result a = script(moves, "--seed 11");
    // Without this the second run would find the store of the first and could resume its board.
    // With an empty store for each run, the seed is the only thing that differs between them.
    fs::remove_all(dir_ / "data");
    Result b = script(moves, "--seed 11");
    fs::remove_all(dir_ / "data");
    Result c = script(moves, "--seed 12");
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

// The script lifts the cube at column 2, row 1 to row 5, clear of the generated rows -1 to 1,
// carries it across to column 5 and lets go. `settle` comes before the second `board`, so what is
// compared is the board at rest and not one with cubes still falling.
TEST_F(Programs, AMoveChangesTheBoardAndTheSaveFollowsIt) {
    Result r =
        script(std::string(kFreshGame) +
               "press 2 1\ndrag 2 5\ndrag 5 5\nrelease\nsettle\nboard\n"
               "store get location_list as stringarray\nstore get number_list as intarray\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = r.lines();
    // The board before the move, the board after it, then the two stored lists, in the order of
    // the script's commands.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(cubeSet(lines[0]), cubeSet(lines[1]));
    // The stored snapshot is the board at rest (no 25s here).
    std::set<std::string> saved;
    // The two stored lists run in parallel: entry i of number_list belongs to entry i of
    // location_list. Joined as "location=number" they take the form cubeSet gives, so the two sets
    // can be compared directly.
    for (size_t i = 0; i < lines[2]["value"].size(); ++i)
        saved.insert(lines[2]["value"][i].get<std::string>() + "=" +
                     std::to_string(lines[3]["value"][i].get<int>()));
    EXPECT_EQ(saved, cubeSet(lines[1]));
}

TEST_F(Programs, TheBoardSurvivesARelaunchInOneRunAndAcrossRuns) {
    // The rise saves the board; the relaunch rebuilds it from the store.
    Result first = script(
        "store set new_user true as bool\nstart 5\nrise\nsettle\nboard\n"
        "restart-app\nstart 5\nboard\n");
    ASSERT_EQ(first.code, 0) << first.err;
    auto lines = first.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The three starting rows and the risen one: 18 + 6 = 24 cubes.
    EXPECT_EQ(lines[0]["cubes"].size(), 24u);
    EXPECT_EQ(cubeSet(lines[0]), cubeSet(lines[1]));
    // A new process with another seed, on the same data folder, reads the same SQLite store.
    Result second = script("start 5\nboard\nstore get have_save as bool\n", "--seed 99");
    ASSERT_EQ(second.code, 0) << second.err;
    const auto again = second.lines();
    // Had the save not been read, this process would have generated a board from seed 99, which
    // would not match the one that the first process left.
    EXPECT_EQ(cubeSet(again[0]), cubeSet(lines[0]));
    EXPECT_EQ(again[1]["value"], true);
}

TEST_F(Programs, BadInputStopsWithExitCodeTwoAndAClearMessage) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"board\nfly 1 2\nboard\n", "line 2: unknown command \"fly\""},
        {"press 9 0\n", "line 1: the column \"9\" is not 0 to 5"},
        {"store set k x as int\n", "line 1: \"x\" is not a 32-bit integer"},
        {"start 5\nconfig /no/such/file.json\n", "line 2: the configuration document"},
    };
    for (const Case& c : cases) {
        Result r = script(c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.script << " -> " << r.err;
        // A line that fails before anything printed leaves stdout empty.
        if (std::string(c.script).rfind("board", 0) != 0) {
            EXPECT_EQ(r.out, "") << c.script;
        }
    }
    // A configuration document that does not read is refused, not silently replaced.
    const std::string bad = write("bad.json", "{ not json");
    Result r = script("config " + bad + "\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("does not read"), std::string::npos) << r.err;

    // --script has no meaning in a window run, so leaving out --headless is an error of its own,
    // and the message has to name the option that is wanted.
    Result noHeadless = run("cubeharbor", "--script " + write("s.txt", "board\n"));
    EXPECT_EQ(noHeadless.code, 2);
    EXPECT_NE(noHeadless.err.find("--headless"), std::string::npos);
    Result unknown = run("cubeharbor", "--headless --no-such-option");
    EXPECT_EQ(unknown.code, 2);
}

TEST_F(Programs, TheSimulatorReportsEveryGameIdenticallyForASeed) {
    const std::string args = "--games 3 --seed 4 --max-minutes 2 --resume-every 2 --bot random";
    Result a = run("cubeharbor-sim", args);
    Result b = run("cubeharbor-sim", args);
    ASSERT_EQ(a.code, 0) << a.err;
    // The whole report is compared, so nothing in it may depend on the wall clock or on how fast
    // the machine ran the games.
    EXPECT_EQ(a.out, b.out);
    const json doc = json::parse(a.out);
    EXPECT_EQ(doc["inputs"]["games"], 3);
    ASSERT_EQ(doc["games"].size(), 3u);
    for (const json& g : doc["games"]) {
        for (const char* key :
             {"virtual_seconds", "moves", "merges", "rises", "now_max", "top_cubes", "score",
              "gold", "cash_cubes", "seed", "rises_per_minute", "merges_per_move"})
            EXPECT_TRUE(g[key].is_number()) << key;
        // The rate is worked out again from the report's own figures: 6 rises in 120 virtual
        // seconds give 6 * 60 / 120 = 3 a minute. The tolerance of 0.01 leaves room for rounding
        // in the printed numbers.
        EXPECT_NEAR(g["rises_per_minute"].get<double>(),
                    g["rises"].get<double>() * 60 / g["virtual_seconds"].get<double>(), 0.01);
        EXPECT_TRUE(g["ended"] == "game_over" || g["ended"] == "time_limit");
        // The limit of 2 minutes is 120 virtual seconds, and a game may run past it by up to 70,
        // so 190 is the longest that passes.
        EXPECT_LE(g["virtual_seconds"].get<double>(), 2 * 60 + 70);
    }
    for (const char* stat : {"mean", "median", "p10", "p90"})
        EXPECT_TRUE(doc["summary"]["moves"][stat].is_number());
    EXPECT_TRUE(doc["invariant_violations"]["count"].is_number());

    Result bad = run("cubeharbor-sim", "--bot lucky");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("lucky"), std::string::npos);
}

// A copy of the packaged configuration with its countdown doubled.
// A tester reproduces a simulated game from its trace: the script plays the same game to the
// same end, the guide's taps and a relaunch included.
TEST_F(Programs, TheSimulatorsTraceReplaysTheSameGame) {
    const std::string args = "--games 2 --seed 1 --level 10 --max-minutes 3 --resume-every 4 ";
    for (int game : {0, 1}) {
        SCOPED_TRACE(game);
        // The simulator keeps its report on standard output and writes the trace of the chosen
        // game to standard error. That trace is itself a script the game can play, which is why
        // the text is passed on below as it stands.
        Result sim = run("cubeharbor-sim", args + "--jobs 1 --trace-game " + std::to_string(game));
        ASSERT_EQ(sim.code, 0) << sim.err;
        EXPECT_NE(sim.err.find("guide knife"), std::string::npos);
        EXPECT_NE(sim.err.find("restart-app"), std::string::npos);
        // The replay has to begin on an empty store; otherwise the second round would start from
        // what the first one saved.
        fs::remove_all(dir_ / "data");
        Result replay = script(sim.err + "board\n");
        ASSERT_EQ(replay.code, 0) << replay.err;
        const json played = json::parse(sim.out)["games"][game];
        // The trace ends with the `board` appended above, so the last line is the final board
        // whatever the trace printed before it.
        const json last = replay.lines().back();
        EXPECT_EQ(last["score"], played["score"]);
        EXPECT_EQ(last["nowMax"], played["now_max"]);
    }
}

// Returns the packaged document with the interval in `init` doubled: "10" would become
// "20.000000", since std::to_string prints a double with six decimals. `init` is a string that
// itself holds JSON, so it is parsed, changed and dumped back into a string before the outer
// document is dumped.
std::string doubledInterval() {
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json");
    json doc = json::parse(in);
    json init = json::parse(doc["data"]["init"].get<std::string>());
    init["interval"] = std::to_string(std::stod(init["interval"].get<std::string>()) * 2);
    doc["data"]["init"] = init.dump();
    return doc.dump();
}

TEST_F(Programs, TheSimulatorComparesTwoConfigurationsOnTheSameSeedsWhateverTheJobs) {
    const std::string a = std::string(CH_SOURCE_DIR) + "/resources/LocationData.json";
    const std::string b = write("slow.json", doubledInterval());
    const std::string args =
        "--games 3 --seed 2 --max-minutes 1.5 --bot random,greedy --config " + a + " --versus " + b;
    // The same work is done by one job and by three. Comparing the two outputs whole shows that
    // neither the order in which games finish nor their spread over jobs gets into the report.
    Result one = run("cubeharbor-sim", args + " --jobs 1");
    Result three = run("cubeharbor-sim", args + " --jobs 3");
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_EQ(three.code, 0) << three.err;
    EXPECT_EQ(one.out, three.out);
    // Not a terminal: no progress line.
    EXPECT_EQ(one.err.find("games/s"), std::string::npos) << one.err;

    const json doc = json::parse(one.out);
    EXPECT_EQ(doc["inputs"]["versus"], b);
    EXPECT_EQ(doc["inputs"]["bot"], "random,greedy");
    ASSERT_EQ(doc["runs"].size(), 4u);
    // Two documents times two bots make four runs: side A first, then side B, and within a side
    // the bots in the order of the --bot list. Run 2 is therefore side B with the random bot,
    // playing the document given to --versus.
    const char* sides[] = {"A", "A", "B", "B"};
    const char* bots[] = {"random", "greedy", "random", "greedy"};
    for (size_t r = 0; r < 4; ++r) {
        const json& run = doc["runs"][r];
        EXPECT_EQ(run["side"], sides[r]);
        EXPECT_EQ(run["bot"], bots[r]);
        EXPECT_EQ(run["config"], r < 2 ? a : b);
        ASSERT_EQ(run["games"].size(), 3u);
        // Game i has the same seed in every run.
        for (size_t g = 0; g < 3; ++g)
            EXPECT_EQ(run["games"][g]["seed"], doc["runs"][0]["games"][g]["seed"]);
        EXPECT_EQ(run["invariant_violations"]["count"], 0) << run["invariant_violations"];
    }
    // Guards the check in the loop above, which would also hold if every game of a run had the
    // same seed.
    EXPECT_NE(doc["runs"][0]["games"][0]["seed"], doc["runs"][0]["games"][1]["seed"]);

    const json& versus = doc["versus"];
    EXPECT_NE(versus["method"].get<std::string>().find("paired bootstrap"), std::string::npos);
    for (const char* bot : {"random", "greedy"}) {
        const json& secs = versus["bots"][bot]["virtual_seconds"];
        // Runs 0 and 1 are side A with the random and the greedy bot, so the bot's name picks the
        // run whose mean has to appear again as `a`. The name is made a std::string first because
        // == on two char pointers would compare addresses.
        const double mA =
            doc["runs"][bot == std::string("random") ? 0 : 1]["summary"]["virtual_seconds"]["mean"];
        EXPECT_DOUBLE_EQ(secs["a"].get<double>(), mA);
        // The difference is b minus a: means of 90.5 and 120 give 29.5, positive when games last
        // longer under the second document. The tolerance of 0.002 covers rounding in the three
        // printed values.
        EXPECT_NEAR(secs["difference"].get<double>(),
                    secs["b"].get<double>() - secs["a"].get<double>(), 0.002);
        // `ci95` holds the lower bound first and the upper second, and the observed difference has
        // to lie between them or on one of them.
        EXPECT_LE(secs["ci95"][0].get<double>(), secs["difference"].get<double>());
        EXPECT_GE(secs["ci95"][1].get<double>(), secs["difference"].get<double>());
        EXPECT_TRUE(versus["bots"][bot]["game_over_share"]["a"].is_number());
    }

    // A versus document that does not read is refused before any game is played.
    Result bad = run("cubeharbor-sim", "--games 1 --versus " + write("bad.json", "{ not json"));
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("does not read"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
}

// The colours of a PNG's pixels (8-bit RGB or RGBA, not interlaced): enough to tell a page
// that drew from a blank one. Empty when the file is not such a PNG.
std::vector<uint32_t> pngPixels(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // PNG integers are stored most significant byte first: the bytes 0, 0, 5, 0 make 5 * 256 =
    // 1280. Each char passes through uint8_t because a plain char can be negative, and its sign
    // would then fill the upper bits. There is no bounds check here; the callers keep all four
    // bytes inside the file.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
               uint32_t(uint8_t(file[at + 2])) << 8 | uint32_t(uint8_t(file[at + 3]));
    };
    // The 8-byte signature and the IHDR chunk (length 4, type 4, data 13, checksum 4) take 8 + 25
    // = 33 bytes. A file at least that long makes the fixed offsets below valid. The letters PNG
    // stand at offset 1, after the first signature byte.
    if (file.size() < 33 || file.compare(1, 3, "PNG") != 0) return {};
    // The header's data begins at 8 + 4 + 4 = 16: four bytes of width, four of height, then single
    // bytes for bit depth at 24, colour type at 25 and interlace at 28.
    const uint32_t width = be32(16), height = be32(20);
    const int depth = uint8_t(file[24]), type = uint8_t(file[25]), interlace = uint8_t(file[28]);
    // Colour type 2 is RGB and 6 is RGBA. Palette, grey and 16-bit images would need another way
    // of unpacking, so they give the empty result.
    if (depth != 8 || (type != 2 && type != 6) || interlace != 0) return {};
    const size_t bpp = type == 6 ? 4 : 3, stride = width * bpp;
    std::string packed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so the next one
    // begins 12 + length bytes further on. The compressed data may be split over several IDAT
    // chunks that form one zlib stream, which has to be joined before it can be unpacked. Other
    // chunks are stepped over.
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = be32(at);
        if (file.compare(at + 4, 4, "IDAT") == 0) packed += file.substr(at + 8, length);
        at += 12 + length;
    }
    // Each row carries one filter byte in front of its pixels, hence stride + 1. An RGB image of
    // 1280 by 2400 unpacks to (3840 + 1) * 2400 = 9,218,400 bytes, and a different unpacked size
    // is refused below.
    std::vector<uint8_t> raw((stride + 1) * height);
    uLongf rawSize = raw.size();
    if (::uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                     packed.size()) != Z_OK ||
        rawSize != raw.size())
        return {};
    // PNG treats the row above the first one as all zeros, so `prev` starts that way. `row` is
    // overwritten for each line and copied into `prev` once it is complete.
    std::vector<uint8_t> prev(stride, 0), row(stride);
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are the restored byte one pixel to the left, the one above, and the
            // one above and to the left. In the first pixel of a row the two left ones count as 0.
            // They come from bytes already restored, so the loops have to go left to right and top
            // to bottom.
            const int a = i >= bpp ? row[i - bpp] : 0, b = prev[i],
                      c = i >= bpp ? prev[i - bpp] : 0;
            // Filter type 0 stores bytes as they are, so it has no case of its own and keeps a
            // prediction of 0.
            int predicted = 0;
            switch (line[0]) {
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4: {
                    // The Paeth filter predicts with whichever neighbour is closest to a + b - c,
                    // and a tie goes to a, then b, then c. With a = 10, b = 20, c = 12 the
                    // estimate is 18 and the distances are 8, 2 and 6, so b is taken and the
                    // prediction is 20.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                              pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
            }
            // The sum wraps at 256 as the format requires: a stored 250 with a prediction of 10
            // gives 260, kept as 4.
            row[i] = uint8_t(line[1 + i] + predicted);
        }
        // Pixels are packed as 0xRRGGBB, so red 0x1a, green 0x63 and blue 0xc6 make 0x1a63c6.
        // Alpha is dropped, which lets RGB and RGBA images be compared with the same constants.
        for (size_t x = 0; x < width; ++x)
            pixels.push_back(uint32_t(row[x * bpp]) << 16 | uint32_t(row[x * bpp + 1]) << 8 |
                             row[x * bpp + 2]);
        prev = row;
    }
    return pixels;
}

// Checks the report page in three stages: the HTML text as the simulator wrote it, the DOM after
// the browser has run the page's scripts, and the pixels of a screenshot. The later stages catch a
// page whose text is complete but whose charts do not draw.
TEST_F(Programs, TheReportPageDrawsEveryChartInABrowserWithNoNetwork) {
    const char* chromium = "/usr/bin/chromium";
    if (::access(chromium, X_OK) != 0)
        GTEST_SKIP() << "Chromium is not installed (scripts/install-deps installs it): the "
                        "report page is not opened in a browser";
    const std::string page = (dir_ / "report.html").string();
    Result sim =
        run("cubeharbor-sim", "--games 3 --max-minutes 1 --bot greedy,random --versus " +
                                  write("slow.json", doubledInterval()) + " --report " + page);
    ASSERT_EQ(sim.code, 0) << sim.err;
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Nothing to fetch: no element names another file or host.
    for (const char* asks : {" src=", "<link", "<iframe", "@import", "url("})
        EXPECT_EQ(html.find(asks), std::string::npos) << asks;
    // Legends name the documents, not only the sides.
    EXPECT_NE(html.find("\"B: slow.json, random bot\""), std::string::npos);
    EXPECT_NE(html.find("\"A: packaged LocationData.json, greedy bot\""), std::string::npos);

    // The network cut off: every host name fails to resolve, no background requests.
    std::string browser = std::string(chromium) +
                          " --headless --disable-gpu --no-first-run --hide-scrollbars"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --disable-extensions"
                          " --host-resolver-rules=\"MAP * ~NOTFOUND\"" +
                          " --user-data-dir=" + (dir_ / "browser").string();
    if (::geteuid() == 0) browser += " --no-sandbox";  // Chromium refuses root otherwise
    const std::string url = "file://" + page;
    const std::string dom = (dir_ / "dom.html").string();
    ASSERT_EQ(std::system((browser + " --dump-dom " + url + " >" + dom + " 2>/dev/null").c_str()),
              0);
    std::ifstream domIn(dom);
    const std::string after((std::istreambuf_iterator<char>(domIn)),
                            std::istreambuf_iterator<char>());
    std::smatch m;
    // The page reports on itself in the render-status element. The four groups are, in order,
    // whether it finished, how many charts were drawn, how many were expected, and the script
    // errors. The matches point into `after`, so that string has to outlive them; on failure the
    // start of the DOM is printed.
    ASSERT_TRUE(std::regex_search(after, m,
                                  std::regex("<div id=\"render-status\" data-done=\"(\\w+)\" "
                                             "data-drawn=\"(\\d+)\" data-expected=\"(\\d+)\" "
                                             "data-errors=\"([^\"]*)\"")))
        << after.substr(0, 2000);
    EXPECT_EQ(m[1], "yes");
    EXPECT_EQ(m[4], "") << "script errors";
    // Per bot the verdicts of B against A; survival and two progression curves; seven
    // distributions and the endings.
    EXPECT_EQ(m[3], "13");
    // The 13 expected charts add up as 2 verdicts (one for each bot), 3 curves, and 7
    // distributions with 1 chart of endings. The page's count of charts drawn has to reach that
    // number too.
    EXPECT_EQ(m[2], m[3]) << "charts with ink";

    const std::string shot = (dir_ / "page.png").string();
    ASSERT_EQ(std::system((browser + " --window-size=1280,2400 --screenshot=" + shot + " " + url +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::vector<uint32_t> pixels = pngPixels(shot);
    // The screenshot has the window's size, 1280 * 2400 = 3,072,000 pixels. An image that
    // pngPixels cannot read comes back empty and stops the test here.
    ASSERT_EQ(pixels.size(), 1280u * 2400u);
    // A drawn page: many colours, and much of it unlike the background.
    std::map<uint32_t, size_t> colours;
    for (uint32_t p : pixels) ++colours[p];
    size_t background = 0;
    // The most frequent colour is taken to be the background. It has to cover fewer than nine
    // tenths of the page, that is fewer than 2,764,800 of the 3,072,000 pixels.
    for (const auto& [c, n] : colours) background = std::max(background, n);
    EXPECT_GT(colours.size(), 200u);
    EXPECT_LT(background, pixels.size() * 9 / 10);
    // The four runs' colours are all on the screen.
    for (uint32_t c : {0x1a63c6u, 0x8ab4f8u, 0xe8710au, 0xf5b971u})
        EXPECT_GT(colours[c], 500u) << std::hex << c;
}

TEST_F(Programs, HeadlessScreenshotRendersTheBoard) {
    const std::string shot = (dir_ / "shot.bmp").string();
    // The system's graphics libraries keep a few allocations to the end; not ours to find.
    Result r = run(
        "cubeharbor",
        "--headless --data-dir " + (dir_ / "data").string() + " --frames 5 --screenshot " + shot,
        "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(shot));
    // A frame of 720 by 1280 pixels at 3 bytes each takes 2,764,800 bytes. The file has to be
    // larger than that because a BMP has a header in front of its pixels.
    EXPECT_GT(fs::file_size(shot), 720u * 1280u * 3u);
}

TEST_F(Programs, TheSettingsSwitchesReachTheGame) {
    ASSERT_EQ(script("store set probe 77 as int\nboard\n").code, 0);
    const std::string keep = write("keep.json", R"({"need_delete": false, "is_test": true})");
    Result kept = script("board\nstore get probe as int\n", "--settings " + keep);
    ASSERT_EQ(kept.code, 0) << kept.err;
    EXPECT_EQ(kept.lines()[1]["value"], 77);
    // need_delete wipes the store at the start of the game, before anything reads it.
    const std::string wipe = write("wipe.json", R"({"need_delete": true})");
    Result wiped = script("board\nstore get probe as int\n", "--settings " + wipe);
    ASSERT_EQ(wiped.code, 0) << wiped.err;
    EXPECT_EQ(wiped.lines()[1]["value"], 0);
}

// A list is stored as its entries plus a count, kept under the list's key with IntArray added.
// Here the counts are 2147483647, the largest 32-bit integer, with no entries behind them. A
// reader that trusted the count would loop or allocate for two thousand million entries; the list
// is expected to read as empty instead.
TEST_F(Programs, AStoredListCountNoBoardHoldsDoesNotHangTheStart) {
    // Stored before the launch, as a damaged or hostile store would hold it.
    Result r = script(
        "store set bl_unlock_listIntArray 2147483647 as int\n"
        "store set number_listIntArray 2147483647 as int\n"
        "store set have_save true as bool\n"
        "store set new_user true as bool\n"
        "start 5\n"
        "store get bl_unlock_list as intarray\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.lines().back()["value"], json::array());
}

TEST_F(Programs, ADamagedStoreIsPutAsideAndTheGameStartsFresh) {
    fs::create_directories(dir_ / "data");
    // The readable start of a SQLite file followed by 200 filler bytes, so the content looks like
    // a store at first sight but is no usable database.
    const std::string damaged = "SQLite format 3" + std::string(200, '\x01');
    std::ofstream(dir_ / "data" / "store.sqlite", std::ios::binary) << damaged;
    Result r = script(kFreshGame);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("moved aside"), std::string::npos) << r.err;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "data")) {
        // Only the beginning of the name is compared, since the part after "damaged-" is up to the
        // program. The fresh store.sqlite lies in the same folder and is passed over.
        if (e.path().filename().string().rfind("store.sqlite.damaged-", 0) != 0) continue;
        ++aside;
        std::ifstream in(e.path(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    }
    // Exactly one copy, and the loop has checked that its bytes are the damaged ones unchanged, so
    // the player's old file can still be examined.
    EXPECT_EQ(aside, 1);
    // The inspector reads; it moves nothing.
    std::ofstream(dir_ / "data" / "store.sqlite", std::ios::binary | std::ios::trunc) << damaged;
    // The game has left a good store in the folder by now, so the damaged bytes were written over
    // it again before the inspector is started.
    Result dump = run("cubeharbor-prefs", "--data-dir " + (dir_ / "data").string() + " dump");
    EXPECT_NE(dump.code, 0);
    EXPECT_NE(dump.err.find("damaged"), std::string::npos) << dump.err;
}

TEST_F(Programs, AStoreLockedByAnotherProgramFailsTheRunAndSaysSoOnce) {
    // This run creates the store, so that the connection opened below works on the game's own
    // database and not on a new empty one.
    ASSERT_EQ(script("store set probe 1 as int\nboard\n").code, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "data" / "store.sqlite").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until the ROLLBACK. For the
    // whole of the next run the game can therefore open and read the store, but its writes are
    // refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Result r = script("store set probe 2 as int\nstart 5\nwait 2\nstore get probe as int\n");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_NE(r.code, 0);
    size_t says = 0;
    // Counts how often the message occurs, each search starting one character after the last hit.
    // The script gives the game several occasions to write, so a warning for each failed write
    // would push the count above 1.
    for (size_t at = r.err.find("saving fails"); at != std::string::npos;
         at = r.err.find("saving fails", at + 1))
        ++says;
    EXPECT_EQ(says, 1u) << r.err;
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
    // The game played on with its own values.
    EXPECT_EQ(r.lines().back()["value"], 2);
}

TEST_F(Programs, ABrokenPackagedDefaultStopsTheGameAtOnce) {
    // An installation of its own: the program and its documents beside it, one of them broken.
    const fs::path bin = dir_ / "inst" / "bin", share = dir_ / "inst" / "share" / "cubeharbor";
    fs::create_directories(bin);
    fs::create_directories(share.parent_path());
    fs::copy(fs::path(CH_BINARY_DIR) / "share" / "cubeharbor", share, fs::copy_options::recursive);
    fs::copy_file(fs::path(CH_BINARY_DIR) / "app" / "cubeharbor", bin / "cubeharbor");
    // The text is one closing brace short, so it does not parse as JSON. Truncating the copied
    // document leaves the build's own copy as it was.
    std::ofstream(share / "LocationData.json", std::ios::trunc) << R"({"code": 0, "data": {})";
    const std::string cmd = (bin / "cubeharbor").string() + " --headless --data-dir " +
                            (dir_ / "data").string() + " --script " + write("s.txt", "start 5\n") +
                            " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir_ / "err.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    // The code is 1, not the 2 that a bad option or script line gives: the command line is in
    // order and the fault lies in the installation.
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("LocationData.json"), std::string::npos) << err;
    EXPECT_NE(err.find("the installation is broken"), std::string::npos) << err;
}

}  // namespace

namespace {

// Without a display the window cannot be seen: the program says so, points at --headless and
// stops at once instead of running an invisible game. Headless with no script says what it
// is doing, since nothing else shows.
TEST_F(Programs, NoDisplayStopsAtOnceAndHeadlessWithoutAScriptSaysWhatItDoes) {
    Result r = run("cubeharbor", "--data-dir " + (dir_ / "data").string(),
                   "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                   "ASAN_OPTIONS=detect_leaks=0 timeout 30");
    EXPECT_NE(r.code, 0);
    // 124 is what `timeout` returns when it had to stop the command. The check for a nonzero code
    // alone would let a game that ran on invisibly pass.
    EXPECT_NE(r.code, 124) << "still running after 30 s";
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;

    Result headless =
        run("cubeharbor", "--headless --frames 3 --data-dir " + (dir_ / "data").string());
    EXPECT_EQ(headless.code, 0) << headless.err;
    EXPECT_NE(headless.err.find("headless with no script: 3 frames"), std::string::npos)
        << headless.err;
}

}  // namespace

namespace {
// The packaged configuration with the automatic interstitial due after a few seconds.
std::string quickInterstitials() {
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json");
    json doc = json::parse(in);
    // These three values are put in as JSON strings, not numbers. The script that uses this
    // document waits 3 seconds or more of play before it looks for the interstitial.
    doc["data"]["relax_interval"] = "3";
    doc["data"]["trial_MaxNum"] = "1";
    doc["data"]["inter_delay"] = "0";
    return doc.dump();
}
TEST_F(Programs, TheLogGoesToTheDataFolderAndTheTerminalShowsWarnings) {
    // A back end that is not there: the start logs its addresses and the failures.
    const std::string settings = write("s.json", R"({"backend_url": "http://127.0.0.1:1"})");
    const std::string play = "wait-ready\nwait-net\n";
    // This run and the later one differ only in --verbose. Without it the address and failure
    // lines must stay off the terminal yet still reach the log file; with it the addresses have to
    // show on the terminal as well.
    Result quiet = script(play, "--settings " + settings);
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("url:"), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("失败"), std::string::npos) << quiet.err;
    std::ifstream in(dir_ / "data" / "cubeharbor.log");
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    // Entries in the log file carry a level letter in front, here I, which is why the search text
    // begins with it.
    EXPECT_NE(file.find("I url:http://127.0.0.1:1/api/client/user/getId?gameCode=21007"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("I 失败\n"), std::string::npos) << file;
    Result verbose = script(play, "--settings " + settings + " --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("url:http://127.0.0.1:1/api/client/user/getId"), std::string::npos)
        << verbose.err;
}

}  // namespace

TEST_F(Programs, ScriptsSeeTheLocalAdsAndCloseThem) {
    const std::string config = write("quick.json", quickInterstitials());
    Result r = script("config " + config +
                      "\nstore set new_user true as bool\nad\nstart 5\nwait 1.5\nad\n"
                      "ad close-early\n"  // nothing on screen yet
                      "wait 3\nad\nad fill 0\nad watch\nwait 2\nad\n");
    ASSERT_EQ(r.code, 2) << r.err;  // the close-early with no ad stops the run
    EXPECT_NE(r.err.find("no ad is on screen"), std::string::npos) << r.err;

    // The same script without `ad close-early`, so it runs to its end and its lines can be
    // examined one by one.
    r = script("config " + config +
               "\nstore set new_user true as bool\nad\nstart 5\nwait 1.5\nad\n"
               "wait 3\nad\nad fill 0\nad watch\nwait 2\nad\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = r.lines();
    // One line for each bare `ad`. The forms with a word after them, such as `ad fill 0` and `ad
    // watch`, act without printing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["loaded"]["rewarded"], false);  // before the start-up
    EXPECT_EQ(lines[1]["loaded"]["rewarded"], true);
    EXPECT_EQ(lines[1]["loaded"]["interstitial"], true);
    EXPECT_EQ(lines[1]["onScreen"], false);
    // The automatic interstitial after 3 s of play.
    EXPECT_EQ(lines[2]["onScreen"], true);
    EXPECT_EQ(lines[2]["kind"], "interstitial");
    EXPECT_EQ(lines[2]["placement"], "112_LocalStandIn");
    EXPECT_EQ(lines[2]["shows"]["interstitial"], 1);
    // Closed; with no fill the reload fails.
    EXPECT_EQ(lines[3]["onScreen"], false);
    EXPECT_EQ(lines[3]["loaded"]["interstitial"], false);
    EXPECT_EQ(lines[3]["shows"]["interstitial"], 1);

    Result bad = script("ad fill 2\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("from 0 to 1"), std::string::npos) << bad.err;
}

namespace {

// The guided moves of the first game: the cube each step asks for and the column that takes it.
std::string guidedMoves() {
    // Each triple is the column and row of the cube to press, then the column to drop it on. {5,
    // 1, 3} presses the cube at column 5, row 1, lifts it to row 3, carries it to column 3 at that
    // height and lets go.
    const int moves[6][3] = {{0, 0, 2}, {1, 0, 2}, {5, 1, 3}, {2, 0, 5}, {4, 0, 5}, {3, 0, 5}};
    std::string s;
    for (const auto& m : moves)
        s += fmt::format("press {} {}\ndrag {} 3\ndrag {} 3\nrelease\nsettle\nframes 40\n", m[0],
                         m[1], m[0], m[2]);
    return s;
}

}  // namespace

TEST_F(Programs, AFirstLaunchIsGuidedIntoFreePlayAndARelaunchGoesHomeAndResumes) {
    Result r = script(
        "frames 1\nnode HomePanel\nnode NewUserSteps/Step1\nframes 120\nnode LoadingPanel\n" +
        guidedMoves() +
        "frames 330\nnode NewUserSteps/Step6\nnode GamePanel/UpButton\nnode GamePanel/skipButton\n"
        "store get new_user as bool\nboard\n"
        "restart-app\nframes 150\nnode HomePanel\ntap HomePanel/PlayButton\nframes 60\n"
        "node LevelChoosePanel\nnode GamePanel\nboard\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0]["active"], false);  // home never comes first
    EXPECT_EQ(lines[1]["active"], true);   // the guide's first hint
    EXPECT_EQ(lines[2]["active"], false);  // the loading screen has gone
    EXPECT_EQ(lines[3]["active"], false);  // six moves: the guide is over
    EXPECT_EQ(lines[4]["active"], true);   // free play's buttons
    EXPECT_EQ(lines[5]["active"], false);
    EXPECT_EQ(lines[6]["value"], true);
    EXPECT_EQ(lines[7]["isTimeStart"], true);
    // The relaunch: home, and play resumes the saved board.
    EXPECT_EQ(lines[8]["active"], true);
    EXPECT_EQ(lines[9]["active"], false);
    EXPECT_EQ(lines[10]["active"], true);
    EXPECT_EQ(cubeSet(lines[11]), cubeSet(lines[7]));
}

TEST_F(Programs, ScriptTapAndNodeNameTheOneActiveNodeAndScreenshotsArePng) {
    const std::string shot = (dir_ / "home.png").string();
    Result r = script(
        "store set new_user true as bool\nframes 150\nnode PlayButton\n"
        "node HomePanel/goldObj/GoldText\nnode NoSuchNode\nscreenshot " +
        shot + "\ntap Icon\n");
    // The final `tap Icon` stops the script with the code for bad input. The three `node` lines
    // and the screenshot come before it, so they are still there to check.
    EXPECT_EQ(r.code, 2);
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["exists"], true);
    EXPECT_EQ(lines[0]["active"], true);
    EXPECT_EQ(lines[0]["interactable"], true);
    EXPECT_EQ(lines[1]["text"], "0");
    // Asking about a name that matches nothing is an answer, not an error: the script goes on,
    // unlike a tap that cannot be resolved to one node.
    EXPECT_EQ(lines[2]["exists"], false);
    // Several active nodes end in "Icon": the tap is refused.
    EXPECT_NE(r.err.find("active nodes"), std::string::npos) << r.err;
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG starts with the byte 0x89 followed by the letters PNG, hence the offset of one.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

namespace {
// A level-10 game risen until it ends, with the revive offer on screen.
const std::string kGameToItsEnd =
    "store set new_user true as bool\nstore set gold 120 as int\nstore set max_number 12 as int\n"
    "start 10\nrise\nrise\nrise\nrise\nrise\nrise\nrise\nrise\nrise\nsettle\nwait 12\nframes 40\n";
}  // namespace

// Both halves play the same game to its end and differ in the button tapped on the revive offer.
// Watching the video to its end brings the board back with its clock running. Closing the offer
// leads to the game-over screen with an interstitial on top, which `ad close-early` then takes
// away.
TEST_F(Programs, AWatchedVideoRevivesAndAClosedReviveShowsAnInterstitial) {
    Result r = script(kGameToItsEnd +
                      "tap RevivePanel/Window/VideoButton\nframes 5\nad\nad watch\nframes 240\n"
                      "ad\nboard\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "rewarded");
    EXPECT_EQ(lines[0]["placement"], "12_LocalStandIn");
    EXPECT_EQ(lines[1]["onScreen"], false);
    EXPECT_EQ(lines[1]["shows"]["rewarded"], 1);
    EXPECT_EQ(lines[2]["gameOver"], false);  // revived
    EXPECT_EQ(lines[2]["isTimeStart"], true);

    // The store now holds the revived game, so it is removed to let the second half begin from the
    // same state as the first.
    fs::remove_all(dir_ / "data");
    r = script(kGameToItsEnd +
               "tap RevivePanel/Window/CloseButton\nframes 90\nad\n"
               "node GameOverPanel\nad close-early\nframes 10\nad\n");
    ASSERT_EQ(r.code, 0) << r.err;
    lines = r.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "interstitial");
    EXPECT_EQ(lines[0]["placement"], "110_LocalStandIn");
    EXPECT_EQ(lines[1]["active"], true);  // over the game-over screen
    EXPECT_EQ(lines[2]["onScreen"], false);
}

TEST_F(Programs, VideosStartAtLevelTenAndFireTheBombOffer) {
    Result r = script(
        "store set new_user true as bool\nstore set max_number 12 as int\nframes 150\n"
        "tap HomePanel/PlayButton\nframes 60\ntap LevelChoosePanel/brand_10\nframes 10\n"
        "tap LevelChoosePanel/start\nframes 5\nad\nad watch\nframes 180\nboard\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.lines();
    // The `ad` line, printed while the video plays, and the `board` line from the level-10 game
    // that has started by the end of the script.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["placement"], "20_LocalStandIn");
    EXPECT_EQ(lines[1]["nowMax"], 10);

    // The offer's seven seconds wait while its video plays, so the watched video fires it.
    fs::remove_all(dir_ / "data");
    r = script(
        "store set new_user true as bool\nstore set FirstBoom true as bool\nstart 10\nrise\nrise\n"
        "rise\nsettle\nframes 60\nboard\nshow BoomSkillPanel\nframes 40\n"
        "tap BoomSkillPanel/Window/VideoButton\nframes 5\nad\nad watch\nframes 400\nboard\n");
    ASSERT_EQ(r.code, 0) << r.err;
    lines = r.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["placement"], "24_LocalStandIn");
    // A fifth of the cubes blown up: without the bomb the board would only have grown.
    EXPECT_LT(lines[2]["cubes"].size(), lines[0]["cubes"].size());
}

namespace {

// A returning player's saved game with two 9s side by side (board maximum 9): carrying one
// onto the other makes a new 10.
constexpr const char* kTwoNines =
    "store set new_user true as bool\n"
    "store set have_save true as bool\n"
    "store set now_max 9 as int\n"
    "store set location_list 0,0 1,0 2,0 3,0 0,-1 1,-1 2,-1 3,-1 4,-1 5,-1 as stringarray\n"
    "store set number_list 9 9 3 4 1 2 3 4 5 6 as intarray\n"
    "store set isgold_list 0 0 0 0 0 0 0 0 0 0 as intarray\n"
    "wait 4\n"
    "tap HomePanel/PlayButton\n"
    "wait 2\n"
    "tap GamePanel/tapToPlay\n"
    "wait 2\n"
    "press 1 0\ndrag 1 2\ndrag 0 1\ndrag 0 0\nrelease\nsettle\nwait 1\n"
    "node CashRewardPanel/Window/Reward/rewardPuzzleText\n"
    "tap CashRewardPanel/Window/freeButton\n"
    "frames 30\n";

// Cuts off the sign and reads the rest as a number. The text has to have a character in front of
// its digits; std::stoi throws if no digits follow it.
int amountOf(const json& rewardText) {
    return std::stoi(rewardText["text"].get<std::string>().substr(1));  // "+56"
}

TEST_F(Programs, ANewTenOffersCashThatIsPaidAndShownOnTheCashButton) {
    Result r = script(std::string(kTwoNines) +
                      "store get cash_number\n"
                      "node GamePanel/TitleBar/CashButton/CashButtonText\n"
                      "wait 4\n"
                      "node GamePanel/TitleBar/CashButton/CashButtonText\n"
                      "board\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = r.lines();
    // The first line comes from kTwoNines itself, which prints the reward text just before it
    // collects. The other four come from the commands added here.
    ASSERT_EQ(lines.size(), 5u);
    const int amount = amountOf(lines[0]);
    EXPECT_GE(amount, 35);  // the packaged 50 for a new 10, times 0.7 to 1.3
    EXPECT_LE(amount, 65);
    EXPECT_EQ(lines[1]["value"], amount);  // stored when collected
    EXPECT_EQ(lines[2]["text"], "0");      // the icons are still on their way
    EXPECT_EQ(lines[3]["text"], std::to_string(amount));
    EXPECT_EQ(lines[4]["nowMax"], 10);
}

// Killed while the icons fly, the game has stored the whole payout: the relaunch shows it.
TEST_F(Programs, AKillWhileCashIconsFlyLosesNothing) {
    // `node CashIcon` prints the line that tells the test an icon is in flight. The long wait
    // after it keeps the game running, so that it is still alive when the kill comes.
    const std::string scriptPath = write("kill.txt", std::string(kTwoNines) +
                                                         "node CashIcon\n"
                                                         "wait 60\n");
    const std::string data = (dir_ / "data").string();
    const std::string program = std::string(CH_BINARY_DIR) + "/app/cubeharbor";
    // A pipe and a fork are used instead of run() because the test has to read lines while the
    // game is still going, and needs its process id to kill it.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, standard output becomes the pipe and the game replaces the process. If execl
    // fails, _exit leaves at once with 127 and does not run the test program's own exit handlers a
    // second time.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(program.c_str(), program.c_str(), "--headless", "--realtime", "--data-dir",
                data.c_str(), "--script", scriptPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The stream takes over the descriptor, so the fclose further down closes the pipe's read end
    // as well.
    FILE* in = ::fdopen(out[0], "r");
    std::vector<json> lines;
    // getline allocates this buffer and enlarges it as needed, which is why it starts as null and
    // is released with free after the loop.
    char* buf = nullptr;
    size_t cap = 0;
    while (lines.size() < 2 && ::getline(&buf, &cap, in) > 0) lines.push_back(json::parse(buf));
    ::free(buf);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(in);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["active"], true) << "no icon was flying when the game was killed";
    // The payout varies from game to game, so the amount to look for is read from what the killed
    // game itself printed.
    const int amount = amountOf(lines[0]);

    // script() uses the same `data` folder as the killed game, so this run starts on exactly what
    // was stored at the moment of the kill.
    Result r = script("wait 4\nstore get cash_number\nnode HomePanel/cashObj/CashText\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto after = r.lines();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["value"], amount);
    EXPECT_EQ(after[1]["text"], std::to_string(amount));
}

// The packaged configuration with every sector of the wheel the same.
std::string wheelOf(const std::string& type, const std::string& num) {
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json");
    json doc = json::parse(in);
    json init = json::parse(doc["data"]["init"].get<std::string>());
    json spin = json::array();
    // With eight equal sectors the prize is the same wherever the wheel stops, so a test can name
    // the amount in advance without steering the spin.
    for (int i = 0; i < 8; ++i) spin.push_back({{"num", num}, {"type", type}, {"img", "1"}});
    init["spin"] = spin;
    doc["data"]["init"] = init.dump();
    return doc.dump();
}

// A game played by a script in real time, killed (SIGKILL) as soon as it prints a line
// containing `marker`; answers the lines it printed.
std::vector<json> killAt(const std::string& args, const std::string& marker) {
    int out[2];
    // Without a pipe nothing is started and the answer is empty; the caller checks for that before
    // it uses the last line.
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        // The `exec` put in front of this command makes the shell turn into the game, so `pid` is
        // the game's own process and the kill reaches it and not just a shell around it.
        const std::string cmd = std::string(CH_BINARY_DIR) + "/app/cubeharbor " + args;
        ::execl("/bin/sh", "sh", "-c", ("exec " + cmd + " 2>/dev/null").c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::vector<json> lines;
    std::string pending;
    char buf[4096];
    bool killed = false;
    // A read can end in the middle of a line, so the pieces are gathered in `pending` and only
    // complete lines are taken out of it; the rest waits for the next read. The loop ends after
    // the kill, or when the game closes its output.
    for (ssize_t n; !killed && (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            lines.push_back(json::parse(line));
            if (line.find(marker) != std::string::npos) {
                ::kill(pid, SIGKILL);
                // The break leaves only the inner loop; this flag keeps the outer one from reading
                // on. Lines already in the pipe behind the marker are dropped, so the marker's
                // line is the last one returned.
                killed = true;
                break;
            }
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Fails if the game ended by itself before the marker was seen. It is an EXPECT because the
    // ASSERT macros return without a value, which a function that returns a vector does not allow.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game was not killed";
    return lines;
}

}  // namespace

TEST_F(Programs, AScriptedCheckInAcrossDaysClaimsTheWeekAndAMissedDayStartsItAgain) {
    Result r = script(
        "store set new_user true as bool\n"
        "clock-set 2024-05-10 09:00:00\n"
        "frames 120\nnode DailyReward\n"  // the first start only stamps the day
        "clock-advance 1d\nrestart-app\nframes 120\nnode DailyReward\n"
        "tap DailyReward/Window/normalButton\nframes 360\n"
        "store get gold as int\nstore get checkin_count as int\n"
        "clock-advance 10h\nrestart-app\nframes 120\nnode DailyReward\n"   // 19:00, the same day
        "clock-advance 1d6h\nrestart-app\nframes 120\nnode DailyReward\n"  // a day missed
        "store get checkin_count as int\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = r.lines();
    // The clock goes from 10 May 09:00 to 11 May 09:00, where day 1 is claimed, then to 19:00 the
    // same day, and then by 1 day 6 hours to 13 May 01:00. 12 May passes without a check-in, so
    // the panel returns with the count back at 0.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]["active"], false);
    EXPECT_EQ(lines[1]["active"], true);
    EXPECT_EQ(lines[2]["value"], 10);  // day 1 of the packaged week
    EXPECT_EQ(lines[3]["value"], 1);
    EXPECT_EQ(lines[4]["active"], false);
    EXPECT_EQ(lines[5]["active"], true);
    EXPECT_EQ(lines[6]["value"], 0);
}

// The whole payout is stored when the player collects: a game killed while the coins still
// fly has it all at the next start, and the check-in's day with it.
TEST_F(Programs, AGameKilledWhileThePayoutFliesHasItAllAtTheNextStart) {
    // `setup` brings the game to the point of payment, and `collect` takes the payout and stops
    // while the coins are in the air. `stored` lists the keys and the values the next start has to
    // find, and `what` labels a failure.
    struct Case {
        const char* what;
        std::string setup, collect;
        std::map<std::string, int> stored;
    };
    const std::string wheel = write("wheel.json", wheelOf("coin", "200"));
    // The expected values are totals, not gains: the merge reward makes 50 + 50 = 100 and the gold
    // cube 50 + 5 = 55. The check-in case sets no gold beforehand, so its 30 is the reward alone.
    const Case cases[] = {
        {"the wheel's 200 gold in 40 coins",
         "config " + wheel + "\nstore set gold 50 as int\nframes 100\nshow SpinPanel\nframes 120\n",
         "tap SpinPanel/Window/stopGroup/goldStopButton\nframes 200\n"
         "tap SpinPanel/Window/buttonGroup/normalGetButton\nframes 30\n",
         {{"gold", 200}}},
        {"the check-in's day 3",
         "store set checkin_count 2 as int\n"
         "store set last_checkin \"5/9/2024 8:00:00 PM\" as string\n"
         "clock-set 2024-05-10 09:00:00\nframes 120\n",
         "tap DailyReward/Window/normalButton\nframes 150\n",  // the coins leave at 2.1 s
         {{"gold", 30}, {"checkin_count", 3}}},
        {"the merge reward's 50 gold in 50 coins",
         "store set gold 50 as int\nstart 10\nframes 60\nshow MergeRewardPanel\nframes 60\n",
         "tap MergeRewardPanel/Window/normalButton\nframes 30\n",  // the coins leave at 0.3 s
         {{"gold", 100}}},
        {"the board's gold cube, 5 gold",
         "store set gold 50 as int\nstore set have_save true as bool\n"
         "store set now_max 9 as int\n"
         "store set location_list 0,0 1,0 2,0 3,0 0,-1 1,-1 2,-1 3,-1 4,-1 5,-1 as stringarray\n"
         "store set number_list 3 3 5 4 1 2 3 4 5 6 as intarray\n"
         "store set isgold_list 1 0 0 0 0 0 0 0 0 0 as intarray\n"
         "wait 4\ntap HomePanel/PlayButton\nwait 2\ntap GamePanel/tapToPlay\nwait 2\n",
         "press 1 0\ndrag 1 2\ndrag 0 1\ndrag 0 0\nrelease\nframes 30\n",
         {{"gold", 55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on an empty store, so gold or check-in days from the one before cannot
        // count towards its totals.
        fs::remove_all(dir_ / "data");
        // `node coin` prints the line that triggers the kill, and its answer shows whether a coin
        // was in flight. The 100000 frames after it keep the game busy until the signal arrives.
        const std::string played =
            write("killed.txt", "store set new_user true as bool\n" + c.setup + c.collect +
                                    "node coin\nframes 100000\n");
        const std::vector<json> lines = killAt(
            "--headless --realtime --data-dir " + (dir_ / "data").string() + " --script " + played,
            "\"exists\"");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["exists"], true) << "no coin was in flight at the kill";
        std::string check;
        // A std::map is walked in key order here and again in the final loop, so line i of the
        // output belongs to the i-th key: for the check-in case `checkin_count` first, then
        // `gold`.
        for (const auto& [key, value] : c.stored) check += "store get " + key + " as int\n";
        Result r = script(check);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto got = r.lines();
        ASSERT_EQ(got.size(), c.stored.size());
        size_t i = 0;
        for (const auto& [key, value] : c.stored) EXPECT_EQ(got[i++]["value"], value) << key;
    }
}
