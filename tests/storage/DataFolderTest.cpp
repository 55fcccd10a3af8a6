// Where the player's files go: the XDG folders (store, settings, log), --data-dir keeping all
// three, files of an older version moved to their new places once, folders made private.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "storage/DataFolder.h"
#include "storage/ProgramSetup.h"

namespace fs = std::filesystem;

namespace {

// Runs the program's set-up against a throwaway home folder and checks which paths it picks, which
// old files it moves and what modes its folders get. The fixture clears the four variables that
// steer the choice, points HOME into a temporary folder and restores everything afterwards. In the
// tests setUpProgram comes first and yields the paths, settings and notes; prepareLog then takes
// that result to put the log in place. The environment belongs to the whole process, so these
// tests must not run side by side in threads.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

unsigned modeOf(const fs::path& p) {
    // Zeroed first, so a path that does not exist gives mode 0 and fails the comparison.
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Keeps the permission bits and drops the file type.
    return st.st_mode & 0777;
}

class DataFolderTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "chfolders-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer.
        dir = mkdtemp(tmpl.data());
        for (const char* v : kVariables) {
            const char* now = std::getenv(v);
            // Copied into a string before unsetenv, which may invalidate the pointer from getenv.
            // An unset variable is kept apart from an empty one, so that TearDown can unset it
            // again.
            saved_[v] = now ? std::optional<std::string>(now) : std::nullopt;
            ::unsetenv(v);
        }
        ::setenv("HOME", (dir / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [v, value] : saved_) {
            if (value)
                ::setenv(v.c_str(), value->c_str(), 1);
            else
                ::unsetenv(v.c_str());
        }
        fs::remove_all(dir);
    }
    static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                                 "XDG_STATE_HOME"};

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DataFolderTest, StoreSettingsAndLogGoToTheirXdgFoldersOrAllToTheDataDir) {
    std::string error;
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config" / "cubeharbor");
    std::ofstream(home / ".config" / "cubeharbor" / "settings.json") << R"({"game_code": "c"})";
    // An empty first argument means that no data folder was given, so the environment decides.
    auto plain = setUpProgram("", "", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->storePath, (home / ".local/share/cubeharbor/store.sqlite").string());
    EXPECT_EQ(plain->settingsPath, (home / ".config/cubeharbor/settings.json").string());
    EXPECT_EQ(plain->settings.game_code, "c");
    EXPECT_EQ(plain->logPath, (home / ".local/state/cubeharbor/cubeharbor.log").string());

    ::setenv("XDG_DATA_HOME", (dir / "d").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "c").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir / "s").c_str(), 1);
    auto xdg = setUpProgram("", "", error);
    ASSERT_TRUE(xdg) << error;
    EXPECT_EQ(xdg->storePath, (dir / "d/cubeharbor/store.sqlite").string());
    EXPECT_EQ(xdg->settingsPath, "");  // none in $XDG_CONFIG_HOME/cubeharbor
    EXPECT_EQ(xdg->logPath, (dir / "s/cubeharbor/cubeharbor.log").string());
    // A relative XDG path is ignored, as the XDG rules say.
    ::setenv("XDG_STATE_HOME", "relative", 1);
    // Only the state folder falls back to its place under HOME; the other two variables are still
    // set.
    EXPECT_EQ(setUpProgram("", "", error)->logPath,
              (home / ".local/state/cubeharbor/cubeharbor.log").string());

    // No home and only a data folder: the settings and the log stay beside the store.
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");
    // Only XDG_DATA_HOME is left at this point, so the log has no state folder to go to.
    auto homeless = setUpProgram("", "", error);
    ASSERT_TRUE(homeless) << error;
    EXPECT_EQ(homeless->logPath, (dir / "d/cubeharbor/cubeharbor.log").string());
    ::unsetenv("XDG_DATA_HOME");
    // With the last variable gone there is nowhere to put the store, and set-up fails with a
    // message that names the ways out.
    EXPECT_FALSE(setUpProgram("", "", error));
    EXPECT_EQ(error, "no data folder: give --data-dir, or set XDG_DATA_HOME or HOME");

    // Works although HOME and the XDG variables are all unset. The files lie directly in the given
    // folder, with no cubeharbor folder below it.
    const fs::path given = dir / "given";
    auto one = setUpProgram(given.string(), "", error);
    ASSERT_TRUE(one) << error;
    EXPECT_EQ(one->storePath, (given / "store.sqlite").string());
    EXPECT_EQ(one->logPath, (given / "cubeharbor.log").string());
    // An ofstream creates no folders, so this relies on the call above having made the given one.
    std::ofstream(given / "settings.json") << R"({"game_code": "g"})";
    EXPECT_EQ(setUpProgram(given.string(), "", error)->settings.game_code, "g");
    // The settings are already in their proper place here, so nothing moves and there is no note.
    EXPECT_TRUE(setUpProgram(given.string(), "", error)->notes.empty());
}

TEST_F(DataFolderTest, AnOldSettingsFileAndLogAreMovedOnce) {
    std::string error;
    const fs::path data = dir / "home/.local/share/cubeharbor";
    const fs::path config = dir / "home/.config/cubeharbor/settings.json";
    const fs::path log = dir / "home/.local/state/cubeharbor/cubeharbor.log";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << R"({"game_code": "old"})";
    std::ofstream(data / "cubeharbor.log") << "new half\n";
    // The log is kept as two files, and both have to move together.
    std::ofstream(data / "cubeharbor.log.1") << "old half\n";

    // A program that only reads takes the old file where it is and moves nothing.
    auto reading = setUpProgram("", "", error, /*makeFolder=*/false);
    ASSERT_TRUE(reading) << error;
    EXPECT_EQ(reading->settingsPath, (data / "settings.json").string());
    EXPECT_EQ(reading->settings.game_code, "old");
    // Nothing may appear in the new place either, or the real move below would find a file already
    // there.
    EXPECT_FALSE(fs::exists(config));

    auto first = setUpProgram("", "", error);
    ASSERT_TRUE(first) << error;
    // The settings have moved by the time setUpProgram returns; the log is looked for only after
    // prepareLog.
    EXPECT_EQ(first->settingsPath, config.string());
    EXPECT_EQ(first->settings.game_code, "old");
    EXPECT_FALSE(fs::exists(data / "settings.json"));
    ASSERT_TRUE(prepareLog(*first, error)) << error;
    EXPECT_EQ(readAll(log), "new half\n");
    EXPECT_EQ(readAll(log.string() + ".1"), "old half\n");
    EXPECT_FALSE(fs::exists(data / "cubeharbor.log"));
    // One note for each move, settings before log. The two log files share a single note.
    ASSERT_EQ(first->notes.size(), 2u);
    EXPECT_NE(first->notes[0].find("settings moved from " + (data / "settings.json").string()),
              std::string::npos);
    EXPECT_NE(first->notes[1].find("log moved from"), std::string::npos);

    // Once: a file left in the old place later is not read over the new one.
    std::ofstream(data / "settings.json") << R"({"game_code": "stale"})";
    std::ofstream(data / "cubeharbor.log") << "stale\n";
    // New files exist by now, so they win: the code stays "old", the log keeps its text, and no
    // note reports a move.
    auto second = setUpProgram("", "", error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->settings.game_code, "old");
    ASSERT_TRUE(prepareLog(*second, error));
    EXPECT_EQ(readAll(log), "new half\n");
    EXPECT_TRUE(second->notes.empty());
}

TEST_F(DataFolderTest, FoldersAreMadePrivate) {
    std::string error;
    // Three missing levels, so that the parents made on the way are checked as well as the last
    // folder.
    const fs::path made = dir / "a" / "b" / "c";
    ASSERT_TRUE(DataFolder::make(made.string(), error)) << error;
    for (const fs::path& p : {dir / "a", dir / "a" / "b", made}) EXPECT_EQ(modeOf(p), 0700u) << p;
    // A folder that is there already keeps its mode.
    fs::create_directories(dir / "open");
    // Set outright, because the mode that create_directories leaves depends on the umask.
    fs::permissions(dir / "open", fs::perms(0755));
    ASSERT_TRUE(DataFolder::make((dir / "open").string(), error));
    EXPECT_EQ(modeOf(dir / "open"), 0755u);
    // The game's folders, data and log alike.
    auto setup = setUpProgram("", "", error);
    ASSERT_TRUE(setup) << error;
    ASSERT_TRUE(prepareLog(*setup, error)) << error;
    // The home folder did not exist before, so each of these was made by the calls above.
    for (const char* sub : {".local", ".local/share", ".local/share/cubeharbor", ".local/state",
                            ".local/state/cubeharbor"})
        EXPECT_EQ(modeOf(dir / "home" / sub), 0700u) << sub;
    // A file in the way is named.
    std::ofstream(dir / "file") << "x";
    // The file is first a parent of the wanted folder, then the wanted path itself. The message
    // compared below is the one from the second call.
    EXPECT_FALSE(DataFolder::make((dir / "file" / "under").string(), error));
    EXPECT_FALSE(DataFolder::make((dir / "file").string(), error));
    EXPECT_EQ(error, "a file is in the way");
}

}  // namespace
