// The stored key texts: a save written by one build must be read by the next.
#include <gtest/gtest.h>

#include <set>

#include "storage/Config.h"

namespace {

// Pins the stored key texts and the back-end paths to literal values, so that a changed text fails
// here before it can cut a build off from older saves. The table is checked for its size, its ends
// and repeats, then for the exact rows whose text differs from the field name. A few fields are
// also read directly, apart from the table.
TEST(ConfigTest, TableHasEveryKeyOnceInOrder) {
    const auto& table = Config::table();
    ASSERT_EQ(table.size(), 65u);
    // In each row, first is the field's name and second the text it is stored under.
    EXPECT_EQ(table.front().first, "Sg_new_user");
    EXPECT_EQ(table.back().first, "key_count");
    std::set<std::string> fields, texts;
    for (const auto& [field, text] : table) {
        EXPECT_TRUE(fields.insert(field).second) << field;
        // Two fields with the same text would read and overwrite one stored value.
        EXPECT_TRUE(texts.insert(text).second) << text;
    }
}

TEST(ConfigTest, StoredTextsThatDifferFromTheFieldName) {
    // Rows stand in table order, since the vectors are compared element by element. Dropping "Sg_"
    // is the usual difference, but the last four follow no single pattern: cash_withdraw gains an
    // underscore, for example, and challenge_Time changes only a capital.
    const std::vector<std::pair<std::string, std::string>> differing{
        {"Sg_new_user", "new_user"},
        {"Sg_max_number", "max_number"},
        {"Sg_gold", "gold"},
        {"Sg_score", "score"},
        {"Sg_now_score", "now_score"},
        {"Sg_location_list", "location_list"},
        {"Sg_number_list", "number_list"},
        {"Sg_isgold_list", "isgold_list"},
        {"Sg_ispuzzle_list", "ispuzzle_list"},
        {"Sg_connect_list", "connect_list"},
        {"Sg_have_save", "have_save"},
        {"Sg_now_max", "now_max"},
        {"Sg_now_max_count", "now_max_count"},
        {"Sg_knife", "knife"},
        {"Sg_clock", "clock"},
        {"Sg_ready_rate", "ready_rate"},
        {"Sg_music_ispause", "music_ispause"},
        {"Sg_sound_ispause", "sound_ispause"},
        {"Sg_last_checkin", "last_checkin"},
        {"Sg_checkin_count", "checkin_count"},
        {"Sg_knife_free", "knife_free"},
        {"Sg_clock_free", "clock_free"},
        {"Sg_alltime", "alltime"},
        {"Sg_allscore", "allscore"},
        {"Sg_allstart", "allstart"},
        {"Sg_frag", "frag"},
        {"Sg_daily_game_time", "daily_game_time"},
        {"Sg_daily_puzzle_count", "daily_puzzle_count"},
        {"Sg_last_game", "last_game"},
        {"cash_withdraw", "cash_withdraw_"},
        {"cash_iscash_list", "iscash_list"},
        {"case_iscase_list", "iscase_list"},
        {"challenge_Time", "challenge_time"},
    };
    std::vector<std::pair<std::string, std::string>> actual;
    for (const auto& row : Config::table())
        if (row.first != row.second) actual.push_back(row);
    // Fails on an extra row as well as a missing one, so a key that is absent from the list must
    // be stored under its own name.
    EXPECT_EQ(actual, differing);
    // Spot checks through the fields themselves, which is how the game reads them.
    EXPECT_EQ(Config::Sg_nofirst_frag, "Sg_nofirst_frag");
    EXPECT_EQ(Config::sg_now_haveboom, "sg_now_haveboom");
    EXPECT_EQ(Config::challenge_Time, "challenge_time");
    EXPECT_EQ(Config::cash_iscash_list, "iscash_list");
}

TEST(ConfigTest, BackEndPathsAndLoginKeys) {
    EXPECT_EQ(ConstConfig::LocalUserId, "LocalUserId");
    EXPECT_EQ(ConstConfig::LocalServerId, "LocalServerId");
    // This path and the next end in "gameCode=", so the value has to follow directly. The other
    // two carry no query.
    EXPECT_EQ(ConstConfig::LoginPath, "/api/client/user/getId?gameCode=");
    EXPECT_EQ(ConstConfig::ConfigPath, "/api/client/config?gameCode=");
    EXPECT_EQ(ConstConfig::LogPath, "/api/client/log");
    EXPECT_EQ(ConstConfig::GameProgressPath, "/api/client/game_progress");
}

}  // namespace
