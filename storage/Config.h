// The key texts the game stores its values under (Config), the literal keys some screens use
// directly, and the back-end request paths (ConstConfig). A key's stored text may differ from
// its field name; the text is what a player's save holds, so it never changes.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Every member is static, so the struct only groups names and no object of it is needed. With
// inline the strings can be defined in the header and still exist once in the program. No two
// texts here are equal, and a new one must differ too, or two fields would read and write the same
// stored value.
struct Config {
    static inline const std::string Sg_new_user{"new_user"};
    static inline const std::string Sg_max_number{"max_number"};
    static inline const std::string Sg_gold{"gold"};
    static inline const std::string Sg_score{"score"};
    static inline const std::string Sg_now_score{"now_score"};
    static inline const std::string Sg_location_list{"location_list"};
    static inline const std::string Sg_number_list{"number_list"};
    static inline const std::string Sg_isgold_list{"isgold_list"};
    static inline const std::string Sg_ispuzzle_list{"ispuzzle_list"};
    static inline const std::string Sg_connect_list{"connect_list"};
    static inline const std::string Sg_have_save{"have_save"};
    static inline const std::string Sg_now_max{"now_max"};
    static inline const std::string Sg_now_max_count{"now_max_count"};
    static inline const std::string Sg_knife{"knife"};
    static inline const std::string Sg_clock{"clock"};
    static inline const std::string Sg_ready_rate{"ready_rate"};
    static inline const std::string Sg_music_ispause{"music_ispause"};
    static inline const std::string Sg_sound_ispause{"sound_ispause"};
    static inline const std::string Sg_last_checkin{"last_checkin"};
    static inline const std::string Sg_checkin_count{"checkin_count"};
    static inline const std::string Sg_knife_free{"knife_free"};
    static inline const std::string Sg_clock_free{"clock_free"};
    static inline const std::string Sg_alltime{"alltime"};
    static inline const std::string Sg_allscore{"allscore"};
    static inline const std::string Sg_allstart{"allstart"};
    static inline const std::string Sg_frag{"frag"};
    static inline const std::string Sg_daily_game_time{"daily_game_time"};
    static inline const std::string Sg_daily_puzzle_count{"daily_puzzle_count"};
    static inline const std::string Sg_last_game{"last_game"};
    // From here to sg_country the stored text keeps the prefix that the fields above drop: Sg_gold
    // is stored as "gold", but Sg_nofirst_frag as "Sg_nofirst_frag". A text therefore can't be
    // worked out from its field name by a rule; go through the field.
    static inline const std::string Sg_nofirst_frag{"Sg_nofirst_frag"};
    static inline const std::string Sg_nosecond_frag{"Sg_nosecond_frag"};
    static inline const std::string Sg_remaining_revivetime{"Sg_remaining_revivetime"};
    static inline const std::string Sg_isReviveVersion{"Sg_isReviveVersion"};
    // This prefix starts with a small s in the name and in the text. String comparison tells "sg_"
    // from "Sg_", so tidying the case would make a different key.
    static inline const std::string sg_isNoFirstBoom{"sg_isNoFirstBoom"};
    static inline const std::string sg_now_haveboom{"sg_now_haveboom"};
    static inline const std::string sg_now_maxboom{"sg_now_maxboom"};
    static inline const std::string sg_country{"sg_country"};
    static inline const std::string pz_have{"pz_have"};
    static inline const std::string pz_unlock{"pz_unlock"};
    static inline const std::string pz_finish{"pz_finish"};
    static inline const std::string pz_use{"pz_use"};
    static inline const std::string pz_gold_count{"pz_gold_count"};
    static inline const std::string bl_unlock_count{"bl_unlock_count"};
    static inline const std::string bl_unlock_list{"bl_unlock_list"};
    static inline const std::string bl_useskin{"bl_useskin"};
    static inline const std::string bl_goldcount{"bl_goldcount"};
    static inline const std::string bl_fragcount{"bl_fragcount"};
    static inline const std::string cash_number{"cash_number"};
    static inline const std::string cash_score{"cash_score"};
    // The text ends in an underscore that the field name lacks. Anything appended follows it
    // directly, so adding 3 gives "cash_withdraw_3".
    static inline const std::string cash_withdraw{"cash_withdraw_"};
    // The text drops the cash_ prefix that the neighbouring fields keep, so "cash_iscash_list" is
    // not a key of this table.
    static inline const std::string cash_iscash_list{"iscash_list"};
    static inline const std::string cash_lasttime{"cash_lasttime"};
    static inline const std::string cash_iswithdraw{"cash_iswithdraw"};
    static inline const std::string cash_isredeem{"cash_isredeem"};
    // The prefix is dropped here as well: the key is "iscase_list".
    static inline const std::string case_iscase_list{"iscase_list"};
    static inline const std::string task_finish_count{"task_finish_count"};
    static inline const std::string task_today_list{"task_today_list"};
    static inline const std::string task_value_count{"task_value_count"};
    static inline const std::string task_state{"task_state"};
    static inline const std::string task_refresh{"task_refresh"};
    // Name and text differ only in one letter's case: Time in the field, time in the key.
    static inline const std::string challenge_Time{"challenge_time"};
    static inline const std::string challenge_stage{"challenge_stage"};
    static inline const std::string currentChallenge_ID{"currentChallenge_ID"};
    static inline const std::string time_stamp{"time_stamp"};
    // A field added here does not show up in table() by itself; it needs its own pair there, at
    // the place that matches the declaration order.
    static inline const std::string key_count{"key_count"};

    // Every field above as (field name, stored text), in declaration order.
    static const std::vector<std::pair<std::string, std::string>>& table();
};

// Keys used as literal texts by the screens that own them.
struct LiteralKeys {
    // In this struct each text equals its field name, unlike in Config. These keys are not part of
    // Config::table(), so code that walks that table does not meet them.
    static inline const std::string online_data{"online_data"};
    static inline const std::string init_time{"init_time"};
    static inline const std::string event_day{"event_day"};
    static inline const std::string user_servers_id{"user_servers_id"};
    static inline const std::string NoThanksCount{"NoThanksCount"};
    static inline const std::string redeem6_ad{"redeem6_ad"};
    static inline const std::string redeem6_time{"redeem6_time"};
    static inline const std::string first_cash_finish{"first_cash_finish"};
    // Separate from Config::sg_isNoFirstBoom: the texts differ, so writing one leaves the other as
    // it was.
    static inline const std::string FirstBoom{"FirstBoom"};
    static inline const std::string RobloxGuide{"RobloxGuide"};
    static inline const std::string RookieList{"RookieList"};
    static inline const std::string RobloxPuzzleCount{"RobloxPuzzleCount"};
    // Families: the prefix plus a number or an item id.
    static inline const std::string RobloxRewardState{"RobloxRewardState"};
    // The underscore belongs to this prefix, while RobloxRewardState and String have none. The
    // suffix is joined without a separator of its own: 3 gives "RobloxTask_3" but
    // "RobloxRewardState3".
    static inline const std::string RobloxTask_{"RobloxTask_"};
    // A short, general prefix: a new key made of "String" and a number, such as "String7", would
    // fall into this family.
    static inline const std::string String{"String"};
    // The calendar date ("yyyyMMdd") of the last task deal, beside task_refresh's day of the
    // month, so a return on the same day number of a later month deals again.
    static inline const std::string task_refresh_date{"task_refresh_date"};
};

// Login keys and back-end paths; the base address comes from the settings.
struct ConstConfig {
    // This and LocalServerId are keys; the remaining members are request paths and are joined to
    // the base address instead.
    static inline const std::string LocalUserId{"LocalUserId"};
    static inline const std::string LocalServerId{"LocalServerId"};
    // The game code goes straight after the equals sign, so "abc" gives
    // "/api/client/user/getId?gameCode=abc", and a further parameter has to start with an
    // ampersand. The path begins with a slash, so a base address ending in one would give a double
    // slash.
    static inline const std::string LoginPath{"/api/client/user/getId?gameCode="};
    static inline const std::string ConfigPath{"/api/client/config?gameCode="};
    // This path and the next carry no query, so a first parameter would need its own question
    // mark.
    static inline const std::string LogPath{"/api/client/log"};
    static inline const std::string GameProgressPath{"/api/client/game_progress"};
};
