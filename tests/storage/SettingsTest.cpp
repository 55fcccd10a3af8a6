// The settings file and the program's data folder.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "storage/ProgramSetup.h"
#include "storage/Settings.h"

namespace fs = std::filesystem;

namespace {

TEST(Settings, DefaultsAndAFullFile) {
    std::string error;
    // An empty object is a complete file: each setting checked here has a default, and without a
    // back-end address the game is offline.
    auto d = Settings::fromJson("{}", error);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(d->offline());
    EXPECT_EQ(d->game_code, "21007");
    EXPECT_EQ(d->channel, "GooglePlay");
    EXPECT_EQ(d->package_name, "com.plumtile.cubeharbor");
    EXPECT_EQ(d->display_name, "Cube Harbor");
    EXPECT_EQ(d->ad_fill_rate, 1.0);
    EXPECT_FALSE(d->need_delete || d->is_test || d->ad_test);

    // The values that are checked for form have to fit it here: the ad key has its full length and
    // the unit ids are 16 lowercase hexadecimal digits. The key and the token both contain the
    // word SECRET, so one search can find a leak of either.
    auto s = Settings::fromJson(R"({
        "backend_url": "http://127.0.0.1:8080", "game_code": "9", "channel": "c",
        "package_name": "p", "ad_service_key": "KEY-SECRET_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "reward_unit_id": "0123456789abcdef", "inter_unit_id": "fedcba9876543210", "attribution_tokens": {"ad": "TOK-SECRET"},
        "support_email": "help@example.com", "display_name": "X", "paypal_country": ["US", "CA"],
        "country": "US", "need_delete": true, "is_test": true, "ad_test": true, "ad_fill_rate": 0
    })",
                                error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->backend_url, "http://127.0.0.1:8080");
    EXPECT_EQ(s->attribution_tokens.at("ad"), "TOK-SECRET");
    EXPECT_EQ(s->paypal_country, (std::vector<std::string>{"US", "CA"}));
    EXPECT_TRUE(s->need_delete && s->is_test && s->ad_test);
    // Zero is a valid rate, the lower end of the range, and must not be mistaken for a missing
    // value, which would give 1.0.
    EXPECT_EQ(s->ad_fill_rate, 0.0);
    // The description may say that a secret is set but must not show any part of it, since such
    // text tends to end up in logs.
    const std::string shown = s->describeRedacted();
    EXPECT_EQ(shown.find("SECRET"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ad_service_key=(set)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ad=(set)"), std::string::npos) << shown;
}

TEST(Settings, BackEndAddressesWithAPortAreAccepted) {
    // Ports 1 and 65535 are the two ends of the accepted range. An IPv6 address needs its
    // brackets, which separate its own colons from the one before the port.
    for (const char* url : {"http://127.0.0.1:8080", "https://api.example.com", "http://h:1",
                            "http://h:65535", "http://[::1]:8080", "http://[::1]"}) {
        std::string error;
        // In a format string, doubled braces stand for single ones, so only the inner pair takes
        // the address.
        auto s = Settings::fromJson(fmt::format(R"({{"backend_url": "{}"}})", url), error);
        EXPECT_TRUE(s) << url << ": " << error;
    }
}

TEST(Settings, BadFilesAreRefusedWithTheReason) {
    struct Case {
        // A view carries its own length, which one case needs: its text has a zero byte in the
        // middle, and a plain C string would end there and hide the second document.
        std::string_view json;
        const char* reason;
    };
    using namespace std::string_view_literals;
    // Each entry gives a part of the expected message, so a file refused for another reason fails
    // the test. A repeated name is refused both at the top level and inside attribution_tokens, so
    // neither value wins silently.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[1]", "must be a JSON object"},
        {R"({"colour": 1})", "unknown setting \"colour\""},
        {R"({"game_code": 21007})", "\"game_code\" must be a text"},
        {R"({"is_test": "yes"})", "\"is_test\" must be true or false"},
        {R"({"ad_fill_rate": 1.5})", "from 0 to 1"},
        {R"({"ad_fill_rate": "0.5"})", "must be a number"},
        {R"({"paypal_country": "US"})", "list of country codes"},
        {R"({"paypal_country": ["US", 3]})", "paypal_country"},
        {R"({"attribution_tokens": {"ad": 1}})", "token of \"ad\""},
        {R"({"backend_url": "http://host/"})", "backend_url"},
        {R"({"backend_url": "http://host/api"})", "backend_url"},
        {R"({"backend_url": "ftp://host"})", "backend_url"},
        {R"({"backend_url": "https://"})", "backend_url"},
        {R"({"backend_url": "http://host:abc"})", "setting \"backend_url\""},
        {R"({"backend_url": "http://host:99999"})", "setting \"backend_url\""},
        {R"({"backend_url": "http://host:0"})", "setting \"backend_url\""},
        {R"({"backend_url": "http://host:"})", "setting \"backend_url\""},
        {R"({"backend_url": "http://:8080"})", "setting \"backend_url\""},
        {R"({"backend_url": "http://[::1"})", "setting \"backend_url\""},
        {R"({"channel": "a", "channel": "b"})", "setting \"channel\" is given twice"},
        {R"({"attribution_tokens": {"ad": "x", "ad": "y"}})",
         "setting \"attribution_tokens\": \"ad\" is given twice"},
        {R"({"channel": "a"} {"channel": "b"})", "not valid JSON"},
        {"{\"channel\": \"a\"}\0{\"channel\": \"b\"}"sv, "bytes after the JSON document"},
        {R"({"ad_service_key": "short-SECRET"})", "86 letters"},
        {R"({"reward_unit_id": "0123456789ABCDEF"})", "16 lowercase hexadecimal"},
        {R"({"inter_unit_id": "0123456789abcde"})", "16 lowercase hexadecimal"},
    };
    for (const auto& c : cases) {
        // The text is new for each case, so a reason left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(Settings::fromJson(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
        // The refused ad key contains SECRET, so this fails if the message quotes the value
        // instead of only describing the expected form.
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    }
}

// Each test gets a new folder of its own, so files made by one test cannot change which settings
// another finds.
class ProgramSetupTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the final name over the X letters, so it needs a buffer it may change.
        // Its result points into that same buffer and is copied into dir before the string goes
        // away.
        std::string tmpl = (fs::temp_directory_path() / "chsetup-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ProgramSetupTest, FolderIsMadeAndSettingsAreFoundInOrder) {
    std::string error;
    // Neither a nor b exists yet, so the missing parents must be made too.
    fs::path data = dir / "a" / "b";
    auto plain = setUpProgram(data.string(), "", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(plain->storePath, (data / "store.sqlite").string());
    // An empty path means that no settings file was found and the defaults are in use.
    EXPECT_EQ(plain->settingsPath, "");
    EXPECT_EQ(plain->settings.game_code, "21007");

    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // before setUpProgram reads it.
    std::ofstream(data / "settings.json") << R"({"game_code": "in-folder"})";
    std::ofstream(dir / "other.json") << R"({"game_code": "given"})";
    EXPECT_EQ(setUpProgram(data.string(), "", error)->settings.game_code, "in-folder");
    // The folder's own settings.json still exists here, which shows that a path given by the
    // caller comes first.
    EXPECT_EQ(setUpProgram(data.string(), (dir / "other.json").string(), error)->settings.game_code,
              "given");

    // A named file that is missing is an error, while a missing settings.json in the folder just
    // means defaults.
    EXPECT_FALSE(setUpProgram(data.string(), (dir / "missing.json").string(), error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    // The number 1 is not accepted as a boolean. The message starts with the file's name, so the
    // user knows which file to mend.
    std::ofstream(data / "settings.json", std::ios::trunc) << R"({"is_test": 1})";
    EXPECT_FALSE(setUpProgram(data.string(), "", error));
    EXPECT_NE(error.find("settings.json: setting \"is_test\""), std::string::npos) << error;

    // An ordinary file stands where the folder should be, so creating the folder must fail and be
    // reported.
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(setUpProgram((dir / "file").string(), "", error));
    EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
}

TEST_F(ProgramSetupTest, DefaultFolderFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied at once because later setenv and unsetenv calls may invalidate the
    // pointers from getenv. After that, oldXdg serves only to tell whether the variable was set.
    std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    std::string error;
    // HOME is normally set as well at this point, so the result also shows that XDG_DATA_HOME
    // takes priority. It has to be removed before the HOME rule can be seen.
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(setUpProgram("", "", error)->dataFolder, (dir / "xdg" / "cubeharbor").string());
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(setUpProgram("", "", error)->dataFolder,
              (dir / "home" / ".local" / "share" / "cubeharbor").string());
    // If the variable was not set before the test, the unsetenv above has already left it that
    // way.
    if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
