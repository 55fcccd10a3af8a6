// cubeharbor-prefs run as a program on a temporary data folder.
#include <gtest/gtest.h>

#include "platform/sdl/CubePalette.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the preferences program as a child process for each command and judges it by exit status,
// standard output, standard error and the files it leaves. The fixture gives each test a fresh
// temporary folder; its prefs method runs one command there and returns the three results, and
// dump serves as a snapshot of the whole store for before and after comparisons. State passes from
// one command to the next only through the data folder, so the order of calls in a test matters.
// Status 1 stands for a request that could not be met, 2 for a command line that was not
// understood. The board tests build a saved board with the same set commands, then check its text
// and picture.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Returns the whole file unchanged, line ends included. A file that is missing gives an empty
// string, which lets the lock file be polled before it exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The program's data folder is a subfolder that SetUp does not create, so a test can tell whether
// a command created it. Captured output lies beside it, outside the data the program sees.
class PrefsTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer of our own;
        // the unique name keeps parallel tests apart.
        std::string tmpl = (std::filesystem::temp_directory_path() / "chprefs-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the program with --data-dir and the given arguments (no shell in between).
    Outcome prefs(std::vector<std::string> args) {
        // The binary comes first because args doubles as argv, and the data folder option goes
        // before the subcommand: {"dump"} becomes binary, --data-dir, folder, dump.
        args.insert(args.begin(), {CH_PREFS_BINARY, "--data-dir", (dir / "data").string()});
        std::string outPath = (dir / "out.txt").string(), errPath = (dir / "err.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            // Both files are truncated on each run, so an Outcome never holds text from an earlier
            // command.
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // execv returns only if it failed; the next line then ends the child with 127.
            execv(argv[0], argv.data());
            // _exit skips the exit handlers and stream buffers copied from the test process, which
            // would otherwise run or be written twice.
            _exit(127);
        }
        Outcome r;
        int status = 0;
        // The output files are complete only once the child has ended, so the wait has to come
        // before they are read.
        waitpid(pid, &status, 0);
        // A program killed by a signal gives -1, which differs from the statuses 0, 1 and 2 the
        // tests name.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
    }
    // Because it returns a value it cannot use ASSERT; a failing dump is reported and whatever
    // text came out is still returned.
    std::string dump() {
        Outcome r = prefs({"dump"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

// Stores one value of each kind and reads it back through the same kind, then looks at some raw
// slots behind the encodings.
TEST_F(PrefsTest, SetAndGetRoundTripPerKind) {
    struct Case {
        std::vector<std::string> set;  // KEY VALUE... --as KIND
        std::string got;               // output of get KEY --as KIND
    };
    // The kind must stay the last entry of set, since the loop takes it from there for the get.
    // The rows include an array without elements, which prints nothing, an empty text inside an
    // array, which prints an empty line, and 1e-7, which prints as 1e-07.
    const Case cases[] = {
        {{"k_int", "-42", "--as", "int"}, "-42\n"},
        {{"k_float", "0.1", "--as", "float"}, "0.1\n"},
        {{"k_text", "hello world", "--as", "string"}, "hello world\n"},
        {{"k_bool", "TRUE", "--as", "bool"}, "true\n"},
        {{"k_ia", "3", "0", "-7", "--as", "intarray"}, "3\n0\n-7\n"},
        {{"k_ia0", "--as", "intarray"}, ""},
        {{"k_fa", "1.5", "1e-7", "--as", "floatarray"}, "1.5\n1e-07\n"},
        {{"k_sa", "a", "", "c d", "--as", "stringarray"}, "a\n\nc d\n"},
        {{"k_v2", "1", "2.25", "--as", "vector2"}, "1\n2.25\n"},
        {{"k_v3", "1", "2", "3", "--as", "vector3"}, "1\n2\n3\n"},
        {{"k_q", "0", "0", "0.70710677", "0.70710677", "--as", "quaternion"},
         "0\n0\n0.70710677\n0.70710677\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        Outcome s = prefs(args);
        // Stops at the first set that fails, because the get after it would have nothing to read.
        ASSERT_EQ(s.status, 0) << c.set[0] << ": " << s.err;
        Outcome g = prefs({"get", c.set[0], "--as", c.set.back()});
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_EQ(g.out, c.got) << c.set[0];
    }
    // The encodings land in the slots the game reads.
    EXPECT_EQ(prefs({"get", "k_boolBool"}).out, "True\n");
    // The slot named by key plus IntArray holds the element count, here 3 for the values 3, 0 and
    // -7.
    EXPECT_EQ(prefs({"get", "k_iaIntArray"}).out, "3\n");
    EXPECT_EQ(prefs({"get", "k_qQuaternionW"}).out, "0.70710677\n");
}

// Without --as the text decides the kind of a new key: 150 becomes an int, 12.5 a float and base a
// string. A key that already has a slot keeps that slot's kind, so 8 written to name stays text
// although it looks like a number.
TEST_F(PrefsTest, RawSetInfersAKindAndKeepsAnExistingOne) {
    ASSERT_EQ(prefs({"set", "gold", "150"}).status, 0);
    ASSERT_EQ(prefs({"set", "alltime", "12.5"}).status, 0);
    ASSERT_EQ(prefs({"set", "pz_use", "base"}).status, 0);
    ASSERT_EQ(prefs({"set", "--", "-n", "-x"}).status, 0);  // after "--" texts may start with -
    ASSERT_EQ(prefs({"set", "name", "7", "--as", "string"}).status, 0);
    ASSERT_EQ(prefs({"set", "name", "8"}).status, 0);  // stays a text slot
    // The dump is sorted by key, not by time of writing: -n was set fourth yet comes first, as '-'
    // sorts before the letters.
    EXPECT_EQ(dump(),
              "-n\tstring\t-x\n"
              "alltime\tfloat\t12.5\n"
              "gold\tint\t150\n"
              "name\tstring\t8\n"
              "pz_use\tstring\tbase\n");
    Outcome g = prefs({"get", "gold"});
    EXPECT_EQ(g.out, "150\n");
    Outcome missing = prefs({"get", "nothing"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("nothing"), std::string::npos);
    // Absent through an encoding too, whatever the kind.
    for (const char* kind : {"int", "bool", "intarray", "stringarray", "vector2", "quaternion"}) {
        // A missing value must not come out as a default such as 0 or false; output stays empty
        // and the status tells.
        Outcome absent = prefs({"get", "nothing", "--as", kind});
        EXPECT_EQ(absent.status, 1) << kind;
        EXPECT_EQ(absent.out, "") << kind;
        EXPECT_NE(absent.err.find("\"nothing\" is not stored"), std::string::npos) << absent.err;
    }
    // An empty array is stored, and reads as no lines.
    ASSERT_EQ(prefs({"set", "none", "--as", "intarray"}).status, 0);
    // Here status 0 is what sets an empty array apart from an absent one, as both print nothing.
    EXPECT_EQ(prefs({"get", "none", "--as", "intarray"}).status, 0);
}

TEST_F(PrefsTest, ReadsCreateNothingAndUnknownSubcommandsAreNamed) {
    // Only the first entry spells out its type; the list's element type is deduced from it and the
    // bare braces after it are converted.
    for (auto args : {std::vector<std::string>{"dump"},
                      {"get", "gold"},
                      {"get", "gold", "--as", "int"},
                      {"delete", "gold"},
                      {"board"}}) {
        Outcome r = prefs(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("no save store"), std::string::npos) << r.err;
        // Checked after each command, so the one that created the folder would be named.
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << args[0];
    }
    Outcome r = prefs({"frobnicate"});
    // An unknown subcommand is an error in the command line and exits 2, while the missing store
    // above exits 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown subcommand \"frobnicate\""), std::string::npos) << r.err;
}

// In a dump, tabs separate the columns and newlines the entries, so both are escaped inside a
// text, and the backslash too, to keep the escapes unambiguous. A plain get prints the text as it
// is and adds one newline.
TEST_F(PrefsTest, DumpEscapesTextsToOneLine) {
    ASSERT_EQ(prefs({"set", "t", "a\tb\nc\\d", "--as", "string"}).status, 0);
    EXPECT_EQ(dump(), "t\tstring\ta\\tb\\nc\\\\d\n");
    EXPECT_EQ(prefs({"get", "t"}).out, "a\tb\nc\\d\n");
}

TEST_F(PrefsTest, BadInputExitsNonZeroAndWritesNothing) {
    ASSERT_EQ(prefs({"set", "keep", "1"}).status, 0);
    // The store already holds one value, so a bad command that changed or dropped it would show as
    // well as one that added a key.
    const std::string before = dump();
    // Rows cover unknown kinds, missing or surplus values, wrong counts for a vector and numbers
    // out of range. 99999999999 is above the largest 32-bit int, 2147483647; -2147483649 is one
    // below the smallest; 1e40 exceeds the largest float, about 3.4e38. In the intarray row only
    // the middle value is bad, which must not leave the 1 behind. The 1e40 aimed at keep checks
    // that a refused value does not replace a stored one.
    const std::vector<std::vector<std::string>> bad{
        {"set", "k", "1", "--as", "integer"},
        {"set", "k", "1.5", "--as", "int"},
        {"set", "k", "99999999999", "--as", "int"},
        {"set", "k", "--as", "int"},
        {"set", "k", "--as", "string"},
        {"set", "k"},
        {"set", "k", "1", "2"},
        {"set", "k", "1", "x", "3", "--as", "intarray"},
        {"set", "k", "1", "nan", "--as", "floatarray"},
        {"set", "k", "1", "--as", "vector2"},
        {"set", "k", "1", "2", "3", "--as", "vector2"},
        {"set", "k", "yes", "--as", "bool"},
        {"set", "keep", "1e40", "--as", "float"},
        {"set", "k", "+-5", "--as", "int"},
        {"set", "", "5"},
        {"set", "", "5", "--as", "int"},
        {"get", ""},
        // Without --as, a number that fits no slot is refused rather than stored as another kind.
        {"set", "k", "99999999999"},
        {"set", "k", "-2147483649"},
        {"set", "k", "1e40"},
        {"set", "k", "nan"},
        {"set", "k", "-inf"},
        {"get", "keep", "--as", "list"},
        {"frobnicate"},
    };
    for (const auto& args : bad) {
        Outcome r = prefs(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_NE(r.status, 0) << shown;
        EXPECT_FALSE(r.err.empty()) << shown;
        // Comparing after each command, not once at the end, ties a stray write to the command
        // that made it.
        EXPECT_EQ(dump(), before) << shown;
    }
}

TEST_F(PrefsTest, DeleteAllAndBadFiles) {
    ASSERT_EQ(prefs({"set", "a", "1"}).status, 0);
    // Not on a terminal, delete-all wants --yes.
    Outcome unasked = prefs({"delete-all"});
    EXPECT_NE(unasked.status, 0);
    EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
    // The refusal must come before anything is deleted.
    EXPECT_EQ(dump(), "a\tint\t1\n");
    ASSERT_EQ(prefs({"delete-all", "--yes"}).status, 0);
    // An emptied store still exists: dump succeeds with no lines, whereas with no store it fails.
    EXPECT_EQ(dump(), "");
    // A store file that is not a database is reported and left alone.
    std::ofstream(dir / "data" / "store.sqlite", std::ios::trunc) << "not a database";
    Outcome r = prefs({"set", "a", "1"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("left untouched"), std::string::npos) << r.err;
    // Byte for byte the same: the program must neither repair nor recreate a file it cannot read
    // as a database.
    EXPECT_EQ(slurp((dir / "data" / "store.sqlite").string()), "not a database");
    // So is a settings file with an unknown key.
    std::ofstream(dir / "data" / "settings.json") << R"({"colour": "blue"})";
    // With the broken store gone, the settings file is left as the fault to report, and its
    // message is expected although there is no store to dump.
    std::filesystem::remove(dir / "data" / "store.sqlite");
    Outcome s = prefs({"dump"});
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.err.find("unknown setting \"colour\""), std::string::npos) << s.err;
}

TEST_F(PrefsTest, VersionAndABadCommandLineExitTwoWithTheProgramsName) {
    Outcome v = prefs({"--version"});
    EXPECT_EQ(v.status, 0);
    // The version macro is a string literal, joined to its neighbours at compile time.
    EXPECT_EQ(v.out, "cubeharbor-prefs " CH_APP_VERSION "\n");
    // The empty row runs the program with only its data folder option, so a missing subcommand
    // counts as a bad command line too. For get with an unknown kind the status is 2 although no
    // store exists, so the kind is judged before the store is looked for.
    const std::vector<std::vector<std::string>> bad{
        {"--no-such-option", "dump"},
        {"dump", "--no-such-option"},
        {"get"},
        {"get", "k", "--as", "list"},
        {"frobnicate"},
        {},
        {"board", "--png"},
        {"delete"},
    };
    for (const auto& args : bad) {
        Outcome r = prefs(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        // rfind with start 0 can match only at the very beginning, so this tests that the message
        // starts with the program's name.
        EXPECT_EQ(r.err.rfind("cubeharbor-prefs: ", 0), 0u) << shown << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << shown;
    }
}

// A get of the wrong kind fails with status 1 and prints no value, but its message names the kind
// that would work.
TEST_F(PrefsTest, GetOfAnotherKindSaysWhatTheKeyIsStoredAs) {
    ASSERT_EQ(prefs({"set", "gold", "150"}).status, 0);
    ASSERT_EQ(prefs({"set", "done", "true", "--as", "bool"}).status, 0);
    ASSERT_EQ(prefs({"set", "list", "4", "5", "--as", "intarray"}).status, 0);
    ASSERT_EQ(prefs({"set", "odd", "1", "--as", "int"}).status, 0);
    // Gives odd an int slot and also a slot with the bool suffix that holds a number. That second
    // slot must not pass for a bool, so asking for odd as bool is answered with int.
    ASSERT_EQ(prefs({"set", "oddBool", "7"}).status, 0);  // a bool's slot that holds an int
    struct Case {
        std::vector<std::string> get;
        std::string says;
    };
    // A get without --as looks for a slot with exactly the given name. That finds gold, but not
    // done, whose text sits in a slot with the Bool suffix.
    const Case cases[] = {
        {{"gold", "--as", "string"}, "\"gold\" is not stored as string: it is stored as int"},
        {{"gold", "--as", "float"}, "it is stored as int (get gold --as int)"},
        {{"gold", "--as", "intarray"}, "\"gold\" is not stored as intarray"},
        {{"done"}, "\"done\" is not stored in a slot of its own: it is stored as bool"},
        {{"done", "--as", "int"}, "it is stored as bool"},
        {{"list", "--as", "floatarray"}, "it is stored as intarray"},
        {{"list", "--as", "vector2"}, "it is stored as intarray"},
        {{"odd", "--as", "bool"}, "\"odd\" is not stored as bool: it is stored as int"},
        {{"missing", "--as", "string"}, "\"missing\" is not stored as string"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"get"};
        args.insert(args.end(), c.get.begin(), c.get.end());
        Outcome r = prefs(args);
        EXPECT_EQ(r.status, 1) << c.get[0] << " " << r.err;
        // A refused get leaves standard output empty, so a script reading it cannot mistake the
        // message for a value.
        EXPECT_EQ(r.out, "") << c.get[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The kinds named in the messages do read the values, so the advice holds.
    EXPECT_EQ(prefs({"get", "gold", "--as", "int"}).out, "150\n");
    EXPECT_EQ(prefs({"get", "list", "--as", "intarray"}).out, "4\n5\n");
}

TEST_F(PrefsTest, DumpListsArraysInIndexOrderAndAsJson) {
    // The option stands before the values here, and the elements 100 to 111 are appended after it.
    // Twelve are needed to reach two-digit indexes, where plain text order would put 10 and 11
    // before 2.
    std::vector<std::string> set{"set", "a", "--as", "intarray"};
    for (int i = 0; i < 12; ++i) set.push_back(std::to_string(100 + i));
    ASSERT_EQ(prefs(set).status, 0);
    ASSERT_EQ(prefs({"set", "b", "2.5"}).status, 0);
    ASSERT_EQ(prefs({"set", "c", "say \"hi\"\n", "--as", "string"}).status, 0);
    // The count slot comes first, then the elements by number.
    std::string expected = "aIntArray\tint\t12\n";
    for (int i = 0; i < 12; ++i)
        expected += "aIntArray" + std::to_string(i) + "\tint\t" + std::to_string(100 + i) + "\n";
    expected += "b\tfloat\t2.5\nc\tstring\tsay \"hi\"\\n\n";
    EXPECT_EQ(dump(), expected);

    Outcome j = prefs({"dump", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    // The ordered type keeps the keys as printed, which the order checks below need. With
    // exceptions off, bad text yields a discarded value that fails is_object instead of throwing.
    const auto doc = nlohmann::ordered_json::parse(j.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << j.out;
    // One count slot, twelve elements, b and c make 15.
    ASSERT_EQ(doc.size(), 15u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    EXPECT_EQ(keys[0], "aIntArray");
    // The count takes position 0, so element i is at i + 1, and element 10 is at 11.
    EXPECT_EQ(keys[11], "aIntArray10");
    EXPECT_EQ(keys[14], "c");
    EXPECT_EQ(doc["aIntArray11"], (nlohmann::ordered_json{{"kind", "int"}, {"value", 111}}));
    EXPECT_EQ(doc["b"]["kind"], "float");
    EXPECT_EQ(doc["b"]["value"], 2.5);
    // JSON carries the real newline after parsing, unlike the text dump, which shows a backslash
    // and an n.
    EXPECT_EQ(doc["c"]["value"], "say \"hi\"\n");
    // An empty store is an empty object.
    ASSERT_EQ(prefs({"delete-all", "--yes"}).status, 0);
    EXPECT_EQ(prefs({"dump", "--json"}).out, "{}\n");
}

// Deleting through a kind has to remove the count and the element slots together, including
// elements left over from a longer array, and nothing that merely has a similar name.
TEST_F(PrefsTest, DeleteRemovesOneValueWithEverySlotOfItsEncoding) {
    ASSERT_EQ(prefs({"set", "keep", "1"}).status, 0);
    ASSERT_EQ(prefs({"set", "gold", "150"}).status, 0);
    ASSERT_EQ(prefs({"set", "l", "1", "2", "3", "--as", "intarray"}).status, 0);
    ASSERT_EQ(prefs({"set", "l", "9", "--as", "intarray"}).status, 0);  // 1 and 2 stay behind
    ASSERT_EQ(prefs({"set", "lIntArrayX", "5"}).status, 0);             // not an element of l
    ASSERT_EQ(prefs({"set", "v", "1", "2", "--as", "vector2"}).status, 0);
    ASSERT_EQ(prefs({"delete", "gold"}).status, 0);
    ASSERT_EQ(prefs({"delete", "l", "--as", "intarray"}).status, 0);
    ASSERT_EQ(prefs({"delete", "v", "--as", "vector2"}).status, 0);
    // lIntArrayX shares the prefix of the array l but has no number after it, so it survives with
    // keep.
    EXPECT_EQ(dump(), "keep\tint\t1\nlIntArrayX\tint\t5\n");
    const std::string before = dump();
    // Covers a value already deleted, a key stored as another kind and an array already deleted.
    // Each must fail and leave the store as it was; keep in particular must not go when asked for
    // as a bool.
    for (auto args : {std::vector<std::string>{"delete", "gold"},
                      {"delete", "keep", "--as", "bool"},
                      {"delete", "l", "--as", "intarray"}}) {
        Outcome r = prefs(args);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_NE(r.err.find("is not stored"), std::string::npos) << r.err;
        EXPECT_EQ(dump(), before);
    }
}

#ifdef CH_GAME_BINARY
// A real game on the save: writes are refused while it runs (it would write over them, or
// read half of them), reads go on with a warning, and once it has gone writes work again.
TEST_F(PrefsTest, WritesWaitForARunningGameAndReadsWarn) {
    // Written before the game starts, so there is a known value to read while writes are refused.
    ASSERT_EQ(prefs({"set", "qa_note", "before"}).status, 0);
    const std::string data = (dir / "data").string();
    const pid_t game = fork();
    // The child sends its output to /dev/null and becomes the game; exec keeps the process id, so
    // the value fork returned is the one to expect in the lock.
    if (game == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(CH_GAME_BINARY, CH_GAME_BINARY, "--headless", "--data-dir", data.c_str(), nullptr);
        _exit(127);
    }
    ASSERT_GT(game, 0);
    // Ends the game on every way out of the test, including the early return of a failing ASSERT,
    // and reaps it so no zombie remains. A pid of 0 disarms it.
    struct Stop {
        pid_t pid;
        ~Stop() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stopAtEnd{game};
    // The game writes its process id into the lock once it holds it.
    bool holds = false;
    // Up to 200 tries 50 ms apart, about ten seconds.
    for (int i = 0; i < 200 && !holds; ++i) {
        // The entire content is compared, newline included, so a half-written number does not
        // count as holding the lock.
        holds = slurp((dir / "data" / "cubeharbor.lock").string()) == std::to_string(game) + "\n";
        if (!holds) usleep(50'000);
    }
    ASSERT_TRUE(holds) << "the game takes the save";
    const std::string running =
        fmt::format("Cube Harbor is running on the save in {} (process {})", data, game);
    for (auto args : {std::vector<std::string>{"set", "qa_note", "after"},
                      {"delete", "qa_note"},
                      {"delete-all", "--yes"}}) {
        const Outcome r = prefs(args);
        EXPECT_EQ(r.status, 1) << args[0];
        // The full error text is compared, so an additional warning or a second message would fail
        // the test too.
        EXPECT_EQ(r.err,
                  "cubeharbor-prefs: " + running + ": close it first (nothing was changed)\n")
            << args[0];
    }
    // Reads only have to contain the warning, as other messages may follow it.
    for (auto args : {std::vector<std::string>{"get", "qa_note"}, {"dump"}, {"board"}}) {
        const Outcome r = prefs(args);
        EXPECT_NE(r.err.find("warning: " + running), std::string::npos) << args[0] << ": " << r.err;
        if (args[0] == "get") {
            EXPECT_EQ(r.out, "before\n") << "the refused writes wrote nothing";
        }
        // The status of board is left open, because the test has saved no board of its own and the
        // command may fail for that reason.
        if (args[0] != "board") {
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }

    kill(game, SIGTERM);
    // Waiting until the game is gone makes sure the set below does not meet a lock that is still
    // held.
    waitpid(game, nullptr, 0);
    // The process is reaped and its id may be given to another one, so the guard must no longer
    // signal it.
    stopAtEnd.pid = 0;
    const Outcome set = prefs({"set", "qa_note", "after"});
    EXPECT_EQ(set.status, 0) << set.err;
    const Outcome get = prefs({"get", "qa_note"});
    EXPECT_EQ(get.out, "after\n");
    EXPECT_EQ(get.err, "") << "no game, no warning";
}
#endif

// A save of a small board, written through the inspector as the game writes it.
class PrefsBoardTest : public PrefsTest {
  protected:
    // The first three lists run in parallel: entry i of each gives one cube's cell, its number and
    // its gold mark, so they need equal lengths. Links are a separate list of cell pairs joined by
    // a tilde.
    void save(const std::vector<std::string>& locations, const std::vector<std::string>& numbers,
              const std::vector<std::string>& golds, const std::vector<std::string>& links) {
        // The ASSERT inside returns from this lambda only; the remaining arrays are still written
        // after a failure. An empty list stores an array without elements.
        auto array = [&](const char* key, const char* kind, const std::vector<std::string>& v) {
            std::vector<std::string> args{"set", key, "--as", kind};
            args.insert(args.end(), v.begin(), v.end());
            ASSERT_EQ(prefs(args).status, 0) << key;
        };
        array("location_list", "stringarray", locations);
        array("number_list", "intarray", numbers);
        array("isgold_list", "intarray", golds);
        array("connect_list", "stringarray", links);
        // Marks the save as holding a board; the highest number and the score fill the heading
        // line of the drawing.
        ASSERT_EQ(prefs({"set", "have_save", "true", "--as", "bool"}).status, 0);
        ASSERT_EQ(prefs({"set", "now_max", "7"}).status, 0);
        ASSERT_EQ(prefs({"set", "now_score", "42"}).status, 0);
    }
    // Six waiting cubes and a floor row of 3 7 1, the 3 and 7 linked, the 1 gold.
    void saveSmallBoard() {
        // Cells are column, row, and row -1 holds the waiting cubes. The last entry puts a 2 on
        // top of the 3 at 0,1, which the second link joins to it. Entry 8 of the third list is the
        // 1 that makes the cube at 2,0 gold.
        save({"0,-1", "1,-1", "2,-1", "3,-1", "4,-1", "5,-1", "0,0", "1,0", "2,0", "0,1"},
             {"1", "2", "3", "4", "5", "6", "3", "7", "1", "2"},
             {"0", "0", "0", "0", "0", "0", "0", "0", "1", "0"}, {"0,0~1,0", "0,0~0,1"});
    }
};

TEST_F(PrefsBoardTest, TheBoardIsDrawnAsTheGameReadsIt) {
    saveSmallBoard();
    Outcome r = prefs({"board"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows run from 8 at the top to 0, with the waiting row apart below. The link 0,0~1,0 shows as
    // the dash between 3 and 7, and 0,0~0,1 as the bar between the rows; the gold cube at 2,0 is
    // printed as 1g. The 10 cubes include the six waiting ones.
    EXPECT_EQ(r.out,
              "highest 7 (made 0 times), score 42, 10 cubes, 2 links\n"
              " 8  .   .   .   .   .   .\n"
              " 7  .   .   .   .   .   .\n"
              " 6  .   .   .   .   .   .\n"
              " 5  .   .   .   .   .   .\n"
              " 4  .   .   .   .   .   .\n"
              " 3  .   .   .   .   .   .\n"
              " 2  .   .   .   .   .   .\n"
              " 1  2   .   .   .   .   .\n"
              "    |\n"
              " 0  3 - 7   1g  .   .   .\n"
              "incoming:\n"
              "-1  1   2   3   4   5   6\n"
              "(g gold coin, p puzzle piece, $ cash, k key; - and | join linked cubes)\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(PrefsBoardTest, ASaveTheGameWouldRefuseOrDropIsNamed) {
    // Creates a store without a board, so the failure concerns the board and not a missing store.
    Outcome none = prefs({"set", "gold", "1"});
    ASSERT_EQ(none.status, 0);
    Outcome empty = prefs({"board"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("holds no board"), std::string::npos) << empty.err;
    // Two cubes in one cell: the game starts a new board, and says why.
    save({"0,-1", "1,-1", "2,-1", "3,-1", "4,-1", "5,-1", "0,0", "0,0"},
         {"1", "2", "3", "4", "5", "6", "3", "4"}, {"0", "0", "0", "0", "0", "0", "0", "0"}, {});
    Outcome refused = prefs({"board"});
    EXPECT_EQ(refused.status, 1);
    // No part of a refused board is drawn; the reason goes to standard error only.
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("refuse the saved board"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("two cubes in 0,0"), std::string::npos) << refused.err;
    // A link between cubes that are not neighbours is dropped, as the game drops it.
    saveSmallBoard();
    // Replaces only the links of a board that is otherwise good. Columns 0 and 2 are two apart, so
    // the pair does not touch; the board is still drawn, with 0 links, and the status stays 0.
    ASSERT_EQ(prefs({"set", "connect_list", "0,0~2,0", "--as", "stringarray"}).status, 0);
    Outcome dropped = prefs({"board"});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_NE(dropped.out.find("0 links"), std::string::npos) << dropped.out;
    EXPECT_NE(dropped.err.find("cubeharbor-prefs: CubeManager: saved link 0,0~2,0 dropped"),
              std::string::npos)
        << dropped.err;
}

TEST_F(PrefsBoardTest, ThePictureShowsEachCubeInItsGameColour) {
    saveSmallBoard();
    const std::string file = (dir / "board.png").string();
    Outcome r = prefs({"board", "--png", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --png the picture replaces the text drawing, so nothing goes to standard output.
    EXPECT_EQ(r.out, "");
    png_image image;
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
    // Reading the header filled in the file's own format. Asking for RGB has to come before
    // PNG_IMAGE_SIZE, which computes the buffer from it, three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // Cells are 96 pixels, 104 apart, 16 from the edge; row 8 is at the top.
    auto at = [&](int col, int row) {
        // The sample lies 20 pixels right and 70 down inside the cell, away from its middle. Cell
        // 0,0 gives x = 16 + 0 + 20 = 36 and y = 16 + 8 * 104 + 70 = 918. Rows count upwards on
        // the board but downwards in the picture, hence 8 - row.
        const size_t x = 16 + col * 104 + 20, y = 16 + (8 - row) * 104 + 70;
        // Rows are packed without padding, as the row stride of 0 in the read asks for, so width
        // times three bytes is one row.
        const uint8_t* p = &pixels[(y * image.width + x) * 3];
        return ch::Rgb{p[0], p[1], p[2]};
    };
    // Allows each channel to be off by 3, so small rounding in the drawing does not fail the test.
    auto near = [](ch::Rgb a, ch::Rgb b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    };
    EXPECT_TRUE(near(at(0, 0), ch::cubeFaceColor(3)));
    EXPECT_TRUE(near(at(1, 0), ch::cubeFaceColor(7)));
    EXPECT_TRUE(near(at(0, 1), ch::cubeFaceColor(2)));
    // No cube was saved at 3,0, so the empty cell's colour shows there.
    EXPECT_TRUE(near(at(3, 0), ch::kCellColor));
    // Shows that the comparison can tell colours apart; without it, a tolerance grown too wide
    // would let the checks above pass on anything.
    EXPECT_FALSE(near(at(0, 0), at(1, 0)));
    // A folder that is not there is an error, not a crash.
    Outcome bad = prefs({"board", "--png", (dir / "no" / "board.png").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("could not be written"), std::string::npos) << bad.err;
}

}  // namespace
