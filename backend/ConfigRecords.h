// The records of the configuration document, the item packages, the daily bonus tasks and
// the login reply, with their strict JSON readers and writers.
// Field names are the JSON keys. Numbers inside ServerData and Init travel as quoted text and
// stay text here; consumers convert at use with parseConfigInt / parseConfigDecimal.
// Fields that no consumer converts may be absent (std::optional); every other field is required.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/HttpClient.h"

// A reader's answer: the record, or a text saying what is wrong and where.
template <typename T>
struct ConfigResult {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
    static ConfigResult ok(T v) { return {std::move(v), {}}; }
    static ConfigResult fail(std::string e) { return {std::nullopt, std::move(e)}; }
};

struct NumCreate {
    std::string min, max, m, n, p;
    bool operator==(const NumCreate&) const = default;
};

struct linkCreate {
    std::string min, max;
    std::vector<std::string> weight;
    bool operator==(const linkCreate&) const = default;
};

struct SpinItem {
    std::string num, type, img;
    bool operator==(const SpinItem&) const = default;
};

// Carried in Init.shop; nothing reads it, so every field may be absent.
struct ShopItem {
    std::optional<std::string> num, type, desc, img, price;
    bool operator==(const ShopItem&) const = default;
};

struct CashGroupItem {
    std::string max, multi, time_multi;
    bool operator==(const CashGroupItem&) const = default;
};

// The tuning record (the JSON text inside ServerData.init).
struct Init {
    std::vector<NumCreate> numCreate;
    std::vector<::linkCreate> linkCreate;
    std::string interval;
    std::string coin_block_pro;
    std::optional<std::string> spin_block_pro;
    std::optional<std::string> bonus_block_gold;
    std::optional<std::string> super_bonus_block_gold;
    std::string saw_price;
    std::string clock_price;
    std::vector<std::string> checkin;
    std::vector<SpinItem> spin;
    std::optional<std::vector<ShopItem>> shop;
    std::string revive_price;
    std::optional<std::string> daily_puzzle_max;
    std::optional<std::string> puzzle_time_m;
    std::optional<std::string> puzzle_time_n;
    std::string cash_block_time;
    std::string withdraw_score;
    std::string cash_block_price;
    std::string cash_bonus_price;
    std::string cash_25_bonus_price;
    std::string cash_package_price;
    std::string cash_bubble_price;
    std::string cash_bubble_time;
    std::string cash_treasure_chest_price;
    std::vector<CashGroupItem> cash_group;
    std::string revive_limit;
    std::string game_diff;
    std::string boom_alpha;
    std::string boom_cd;
    std::string cash_dailyraward_price;
    bool operator==(const Init&) const = default;
};

// The switch record. `init` and `init_us` hold JSON texts.
struct ServerData {
    std::string init;
    std::optional<std::string> init_us;
    std::string apple_pie;  // "apple" hides the cash features, "pie" makes cash cubes
    bool cashHidden() const { return apple_pie == "apple"; }
    bool cashCubes() const { return apple_pie == "pie"; }
    std::string inter_b2f_count;
    std::optional<std::string> inter_b2f_freq;
    std::optional<std::string> ad_fail_interval;
    std::optional<std::string> ad_limit_interval;
    std::optional<std::string> ad_limit_hour;
    std::optional<std::string> ad_limit;
    std::string inter_freq;
    std::string inter_delay;
    std::optional<std::string> inter_count;
    std::string relax_interval;
    std::string trial_MaxNum;
    std::optional<std::string> version;
    std::string nothanks_interval;
    bool operator==(const ServerData&) const = default;
};

// The envelope of the configuration reply, its stored copy and the packaged default.
struct RootData {
    std::optional<int64_t> code;
    std::optional<std::string> msg;
    ServerData data;
    bool operator==(const RootData&) const = default;
};

struct PackageData {
    std::string category, id, goldPrice, goldPriceDiff, fragPrice, jigsawNum;
    bool operator==(const PackageData&) const = default;
};

struct DailyBonusData {
    std::string id;
    std::optional<std::string> level;
    std::string type, count, taskKey, taskValue, taskContent;
    bool operator==(const DailyBonusData&) const = default;
};

// The login reply. A reply without `data` means player id 0.
struct ServerUserData {
    std::optional<int64_t> code;
    std::optional<std::string> msg;
    int64_t data = 0;
    bool operator==(const ServerUserData&) const = default;
};

// A configuration document that every consumer can read: the envelope plus its tuning records.
struct ConfigDocument {
    RootData root;
    Init init;
    std::optional<Init> init_us;  // empty when init_us is absent or unreadable
    bool operator==(const ConfigDocument&) const = default;
};

// A game starts with the board maximum at 5 at the least, and it only rises.
inline constexpr int kLowestBoardMaxInPlay = 5;

// Number texts as consumers read them. Integers: optional sign and decimal digits, in 32 bits.
// Decimals: optional sign, digits with an optional fraction and exponent; finite.
// Blanks around the number are allowed, blanks inside it are not.
std::optional<int> parseConfigInt(std::string_view text);
std::optional<double> parseConfigDecimal(std::string_view text);

// The highest board maximum a band list names (its bands' largest `max`); INT_MIN when none
// reads.
template <typename Band>
int bandsEnd(const std::vector<Band>& bands) {
    int end = std::numeric_limits<int>::min();
    for (const Band& b : bands)
        if (auto hi = parseConfigInt(b.max)) end = std::max(end, *hi);
    return end;
}

// The band of a board maximum (NumCreate or linkCreate), for row generation and for the
// document check alike: the first band in list order whose min..max holds it. Board maxima
// count on past 25 without bound, and a document need not name them all: a maximum past
// every band's `max` takes the band that reaches highest (the first such in list order),
// so the last band holds from there on. A maximum in a gap or below every band has none.
template <typename Band>
const Band* bandFor(const std::vector<Band>& bands, int boardMax) {
    for (const Band& b : bands) {
        auto lo = parseConfigInt(b.min), hi = parseConfigInt(b.max);
        if (lo && hi && *lo <= boardMax && boardMax <= *hi) return &b;
    }
    const int end = bandsEnd(bands);
    if (bands.empty() || boardMax <= end) return nullptr;
    for (const Band& b : bands)
        if (parseConfigInt(b.max) == end) return &b;
    return nullptr;
}

// Every reader refuses a text longer than kMaxReplyBytes (HttpClient.h) or nested deeper
// than this, before it parses: real documents are a few levels deep.
inline constexpr int kMaxDocumentDepth = 32;

// Strict readers: types as in the record tables, required fields present, numbers well formed.
ConfigResult<Init> readInit(std::string_view jsonText);
ConfigResult<RootData> readRootData(std::string_view jsonText);
ConfigResult<std::vector<PackageData>> readPackageList(std::string_view jsonText);
ConfigResult<std::vector<DailyBonusData>> readDailyBonusList(std::string_view jsonText);
ConfigResult<ServerUserData> readServerUserData(std::string_view jsonText);

// The whole document: envelope, `init` (and `init_us` when readable) and the rules that tie
// fields together (band coverage, seven check-in days, eight wheel sectors, rising cash bands).
ConfigResult<ConfigDocument> readConfigDocument(std::string_view jsonText);
// The cross-field rules alone, for a tuning record already read.
std::string checkInit(const Init& init);

// Writers: compact JSON text with the same keys; absent optional fields are left out.
std::string writeInit(const Init& init);
std::string writeRootData(const RootData& root);
std::string writePackageList(const std::vector<PackageData>& list);
std::string writeDailyBonusList(const std::vector<DailyBonusData>& list);
std::string writeServerUserData(const ServerUserData& reply);
