// cubeharbor-prefs run as a program on a temporary data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PrefsTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "chprefs-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the program with --data-dir and the given arguments (no shell in between).
    Outcome prefs(std::vector<std::string> args) {
        args.insert(args.begin(), {CH_PREFS_BINARY, "--data-dir", (dir / "data").string()});
        std::string outPath = (dir / "out.txt").string(), errPath = (dir / "err.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        Outcome r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
    }
    std::string dump() {
        Outcome r = prefs({"dump"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_F(PrefsTest, SetAndGetRoundTripPerKind) {
    struct Case {
        std::vector<std::string> set;  // KEY VALUE... --as KIND
        std::string got;               // output of get KEY --as KIND
    };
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
        ASSERT_EQ(s.status, 0) << c.set[0] << ": " << s.err;
        Outcome g = prefs({"get", c.set[0], "--as", c.set.back()});
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_EQ(g.out, c.got) << c.set[0];
    }
    // The encodings land in the slots the game reads.
    EXPECT_EQ(prefs({"get", "k_boolBool"}).out, "True\n");
    EXPECT_EQ(prefs({"get", "k_iaIntArray"}).out, "3\n");
    EXPECT_EQ(prefs({"get", "k_qQuaternionW"}).out, "0.70710677\n");
}

TEST_F(PrefsTest, RawSetInfersAKindAndKeepsAnExistingOne) {
    ASSERT_EQ(prefs({"set", "gold", "150"}).status, 0);
    ASSERT_EQ(prefs({"set", "alltime", "12.5"}).status, 0);
    ASSERT_EQ(prefs({"set", "pz_use", "base"}).status, 0);
    ASSERT_EQ(prefs({"set", "--", "-n", "-x"}).status, 0);  // after "--" texts may start with -
    ASSERT_EQ(prefs({"set", "name", "7", "--as", "string"}).status, 0);
    ASSERT_EQ(prefs({"set", "name", "8"}).status, 0);  // stays a text slot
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
        Outcome absent = prefs({"get", "nothing", "--as", kind});
        EXPECT_EQ(absent.status, 1) << kind;
        EXPECT_EQ(absent.out, "") << kind;
        EXPECT_NE(absent.err.find("\"nothing\" is not stored"), std::string::npos) << absent.err;
    }
    // An empty array is stored, and reads as no lines.
    ASSERT_EQ(prefs({"set", "none", "--as", "intarray"}).status, 0);
    EXPECT_EQ(prefs({"get", "none", "--as", "intarray"}).status, 0);
}

TEST_F(PrefsTest, ReadsCreateNothingAndUnknownSubcommandsAreNamed) {
    for (auto args :
         {std::vector<std::string>{"dump"}, {"get", "gold"}, {"get", "gold", "--as", "int"}}) {
        Outcome r = prefs(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("no save store"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << args[0];
    }
    Outcome r = prefs({"frobnicate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown subcommand \"frobnicate\""), std::string::npos) << r.err;
}

TEST_F(PrefsTest, DumpEscapesTextsToOneLine) {
    ASSERT_EQ(prefs({"set", "t", "a\tb\nc\\d", "--as", "string"}).status, 0);
    EXPECT_EQ(dump(), "t\tstring\ta\\tb\\nc\\\\d\n");
    EXPECT_EQ(prefs({"get", "t"}).out, "a\tb\nc\\d\n");
}

TEST_F(PrefsTest, BadInputExitsNonZeroAndWritesNothing) {
    ASSERT_EQ(prefs({"set", "keep", "1"}).status, 0);
    const std::string before = dump();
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
        EXPECT_EQ(dump(), before) << shown;
    }
}

TEST_F(PrefsTest, DeleteAllAndBadFiles) {
    ASSERT_EQ(prefs({"set", "a", "1"}).status, 0);
    // Not on a terminal, delete-all wants --yes.
    Outcome unasked = prefs({"delete-all"});
    EXPECT_NE(unasked.status, 0);
    EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
    EXPECT_EQ(dump(), "a\tint\t1\n");
    ASSERT_EQ(prefs({"delete-all", "--yes"}).status, 0);
    EXPECT_EQ(dump(), "");
    // A store file that is not a database is reported and left alone.
    std::ofstream(dir / "data" / "store.sqlite", std::ios::trunc) << "not a database";
    Outcome r = prefs({"set", "a", "1"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("left untouched"), std::string::npos) << r.err;
    EXPECT_EQ(slurp((dir / "data" / "store.sqlite").string()), "not a database");
    // So is a settings file with an unknown key.
    std::ofstream(dir / "data" / "settings.json") << R"({"colour": "blue"})";
    std::filesystem::remove(dir / "data" / "store.sqlite");
    Outcome s = prefs({"dump"});
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.err.find("unknown setting \"colour\""), std::string::npos) << s.err;
}

}  // namespace
