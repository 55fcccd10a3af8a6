/*
 * Turns JSON text into the configuration, package, daily bonus and login records and back,
 * refusing bad input with a message that names the field. Text first passes the size, nesting and
 * syntax checks of parseJson; a Reader then walks each object, with one small function per record
 * type naming its keys, and keeps just the first error. Numbers stay text after a check of their
 * form, and checkInit converts them later to test ranges and rules across fields.
 * readConfigDocument chains these steps: envelope, then the tuning text inside it, then the
 * cross-field rules. The writers at the end repeat the readers' keys, so a key added on one side
 * is needed on the other too.
 */
#include "backend/ConfigRecords.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include <fmt/format.h>

#include "engine/FromChars.h"
#include "kinds/CubeNumbers.h"

namespace {

using Json = nlohmann::ordered_json;

// What a quoted value must look like. Text takes any string; Int and Decimal must also pass
// parseConfigInt or parseConfigDecimal, though the record still stores the string itself.
enum class Kind { Text, Int, Decimal };

// Quotes a value for an error message and cuts it after 40 bytes, so that a huge value can't flood
// the message: 41 bytes come out as the first 40 and three dots.
std::string shown(std::string_view text) {
    constexpr size_t kMax = 40;
    if (text.size() <= kMax) return fmt::format("\"{}\"", text);
    return fmt::format("\"{}...\"", text.substr(0, kMax));
}

// An empty answer means the text fits its kind. The parsed number is thrown away, because the
// check uses the very functions that later convert the text, so a text that passes here converts
// there.
std::string kindError(std::string_view text, Kind kind) {
    if (kind == Kind::Int && !parseConfigInt(text)) return shown(text) + " is not an integer";
    if (kind == Kind::Decimal && !parseConfigDecimal(text)) return shown(text) + " is not a number";
    return {};
}

// Reads the fields of one JSON object; keeps the first error, with the field's path.
class Reader {
  public:
    // Keeps a reference to the object, not a copy, so the JSON value must outlive the Reader. A
    // value that isn't an object sets the error at once, and field() then never searches it.
    Reader(const Json& object, std::string where) : obj_(object), where_(std::move(where)) {
        if (!obj_.is_object()) error_ = where_ + ": not an object";
    }
    // The error text doubles as the state: empty means no error so far. A call to fail() therefore
    // needs a non-empty text to count.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::string path(const char* key) const { return where_ + "." + key; }
    // Later errors are dropped, so the message points at the first problem in reading order, not
    // in the order of the JSON text.
    void fail(std::string text) {
        if (error_.empty()) error_ = std::move(text);
    }

    // The value under key, or null (and an error when required) if absent.
    const Json* field(const char* key, bool required) {
        // After the first error every lookup gives null, which turns the remaining reads of a
        // record into no-ops. That is why the functions that read records need no check after each
        // field.
        if (!ok()) return nullptr;
        // A key whose value is JSON null counts as present. An optional text holding null is thus
        // refused as "not a string", not treated as absent.
        auto it = obj_.find(key);
        if (it == obj_.end()) {
            if (required) fail(path(key) + ": missing");
            return nullptr;
        }
        return &*it;
    }

    // Required string. The Reader's error, not a return value, tells the caller of a failure, and
    // out may then already hold the refused text, so a record is of use only while ok() holds.
    void text(const char* key, std::string& out, Kind kind = Kind::Text) {
        if (const Json* v = field(key, true)) readText(*v, path(key), out, kind);
    }
    // Absent leaves out empty without an error, but a value of the wrong type is still an error.
    // No number check is made, so a string such as "abc" passes.
    void optText(const char* key, std::optional<std::string>& out) {
        if (const Json* v = field(key, false)) {
            std::string s;
            if (readText(*v, path(key), s, Kind::Text)) out = std::move(s);
        }
    }
    // Reads a required array of strings, each checked against kind. It stops at the first bad
    // item, with its index in the path, such as Init.checkin[2]; the items before it stay in out.
    // An empty array passes.
    void textList(const char* key, std::vector<std::string>& out, Kind kind) {
        const Json* v = field(key, true);
        if (!v) return;
        if (!v->is_array()) return fail(path(key) + ": not a list");
        size_t i = 0;
        for (const Json& item : *v) {
            std::string s;
            if (!readText(item, fmt::format("{}[{}]", path(key), i++), s, kind)) return;
            out.push_back(std::move(s));
        }
    }
    // Reads an array of objects, giving each item a Reader of its own whose path carries the
    // index. A nested error such as Init.spin[3].num: missing is therefore complete already and is
    // copied up unchanged. On failure out keeps the items read before the bad one.
    template <typename T, typename ReadItem>
    bool list(const Json& v, const std::string& where, std::vector<T>& out, ReadItem readItem) {
        if (!v.is_array()) {
            fail(where + ": not a list");
            return false;
        }
        size_t i = 0;
        for (const Json& item : v) {
            Reader r(item, fmt::format("{}[{}]", where, i++));
            // Value-initialised for each item, so an optional field absent from one item can't
            // carry over from the item before it.
            T record{};
            readItem(r, record);
            if (!r.ok()) {
                fail(r.error());
                return false;
            }
            out.push_back(std::move(record));
        }
        return true;
    }
    template <typename T, typename ReadItem>
    void records(const char* key, std::vector<T>& out, ReadItem readItem) {
        if (const Json* v = field(key, true)) list(*v, path(key), out, readItem);
    }
    template <typename T, typename ReadItem>
    void optRecords(const char* key, std::optional<std::vector<T>>& out, ReadItem readItem) {
        if (const Json* v = field(key, false)) {
            // Filled apart and moved over only on success, so out is either absent or a whole
            // list. A present but empty array gives an empty list, which differs from absent.
            std::vector<T> items;
            if (list(*v, path(key), items, readItem)) out = std::move(items);
        }
    }
    // A field the game does not examine: kept when it has its type, passed over otherwise.
    void unexaminedInteger(const char* key, std::optional<int64_t>& out) {
        if (const Json* v = field(key, false); v && v->is_number_integer()) {
            // An unsigned value above the int64_t range would change its value in the conversion,
            // so it is passed over. Being unexamined, it raises no error, unlike in readInteger.
            if (v->is_number_unsigned() &&
                v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return;
            out = v->get<int64_t>();
        }
    }
    void unexaminedText(const char* key, std::optional<std::string>& out) {
        if (const Json* v = field(key, false); v && v->is_string()) out = v->get<std::string>();
    }
    // Absent is fine, but a present value must be an integer in range; unexaminedInteger would
    // pass over the same bad value in silence.
    void optInteger(const char* key, std::optional<int64_t>& out) {
        if (const Json* v = field(key, false)) {
            int64_t n = 0;
            if (readInteger(*v, path(key), n)) out = n;
        }
    }
    bool readInteger(const Json& v, const std::string& where, int64_t& out) {
        // The unsigned case has to come first: the JSON library also answers true to
        // is_number_integer for unsigned values, and the range test would then be skipped. A
        // number written with a fraction, such as 5.0, fits neither branch and is refused.
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                fail(where + ": integer out of range");
                return false;
            }
            out = static_cast<int64_t>(v.get<uint64_t>());
            return true;
        }
        if (v.is_number_integer()) {
            out = v.get<int64_t>();
            return true;
        }
        fail(where + ": not an integer");
        return false;
    }

  private:
    // Shared by single texts and list items. A bare JSON number is refused even for Kind::Int: 5
    // fails where "5" passes.
    bool readText(const Json& v, const std::string& where, std::string& out, Kind kind) {
        if (!v.is_string()) {
            fail(where + ": not a string");
            return false;
        }
        out = v.get_ref<const std::string&>();
        if (std::string e = kindError(out, kind); !e.empty()) {
            fail(where + ": " + e);
            return false;
        }
        return true;
    }

    const Json& obj_;
    std::string where_;
    std::string error_;
};

// Only the form of the numbers is checked here. Their ranges depend on the board maximum and on
// the other bands, so checkBands tests them once the whole record is read.
void readNumCreate(Reader& r, NumCreate& b) {
    r.text("min", b.min, Kind::Int);
    r.text("max", b.max, Kind::Int);
    r.text("m", b.m, Kind::Int);
    r.text("n", b.n, Kind::Int);
    r.text("p", b.p, Kind::Decimal);
}

void readLinkCreate(Reader& r, linkCreate& b) {
    r.text("min", b.min, Kind::Int);
    r.text("max", b.max, Kind::Int);
    r.textList("weight", b.weight, Kind::Decimal);
}

void readSpinItem(Reader& r, SpinItem& s) {
    r.text("num", s.num, Kind::Int);
    r.text("type", s.type);
    r.text("img", s.img, Kind::Int);
}

// With every field optional, an empty object is a valid item, while a field that is present must
// still be a string.
void readShopItem(Reader& r, ShopItem& s) {
    r.optText("num", s.num);
    r.optText("type", s.type);
    r.optText("desc", s.desc);
    r.optText("img", s.img);
    r.optText("price", s.price);
}

void readCashGroupItem(Reader& r, CashGroupItem& c) {
    r.text("max", c.max, Kind::Int);
    r.text("multi", c.multi, Kind::Decimal);
    r.text("time_multi", c.time_multi, Kind::Decimal);
}

// The calls fix the order in which errors are found. text and textList fields are required; those
// read with a kind must be well-formed numbers, and those read with optText may be absent or hold
// any string.
void readInitFields(Reader& r, Init& i) {
    r.records("numCreate", i.numCreate, readNumCreate);
    r.records("linkCreate", i.linkCreate, readLinkCreate);
    r.text("interval", i.interval, Kind::Decimal);
    r.text("coin_block_pro", i.coin_block_pro, Kind::Decimal);
    r.optText("spin_block_pro", i.spin_block_pro);
    r.optText("bonus_block_gold", i.bonus_block_gold);
    r.optText("super_bonus_block_gold", i.super_bonus_block_gold);
    r.text("saw_price", i.saw_price, Kind::Int);
    r.text("clock_price", i.clock_price, Kind::Int);
    r.textList("checkin", i.checkin, Kind::Int);
    r.records("spin", i.spin, readSpinItem);
    r.optRecords("shop", i.shop, readShopItem);
    r.text("revive_price", i.revive_price, Kind::Int);
    r.optText("daily_puzzle_max", i.daily_puzzle_max);
    r.optText("puzzle_time_m", i.puzzle_time_m);
    r.optText("puzzle_time_n", i.puzzle_time_n);
    r.text("cash_block_time", i.cash_block_time, Kind::Decimal);
    r.text("withdraw_score", i.withdraw_score, Kind::Int);
    r.text("cash_block_price", i.cash_block_price, Kind::Int);
    r.text("cash_bonus_price", i.cash_bonus_price, Kind::Int);
    r.text("cash_25_bonus_price", i.cash_25_bonus_price, Kind::Int);
    r.text("cash_package_price", i.cash_package_price, Kind::Int);
    r.text("cash_bubble_price", i.cash_bubble_price, Kind::Int);
    r.text("cash_bubble_time", i.cash_bubble_time, Kind::Int);
    r.text("cash_treasure_chest_price", i.cash_treasure_chest_price, Kind::Int);
    r.records("cash_group", i.cash_group, readCashGroupItem);
    r.text("revive_limit", i.revive_limit, Kind::Int);
    r.text("game_diff", i.game_diff, Kind::Decimal);
    r.text("boom_alpha", i.boom_alpha, Kind::Decimal);
    r.text("boom_cd", i.boom_cd, Kind::Decimal);
    r.text("cash_dailyraward_price", i.cash_dailyraward_price, Kind::Int);
}

// init and init_us are taken as plain strings here. Whether they hold a readable tuning record is
// decided later, in readConfigDocument, so readRootData can succeed on an envelope whose init is
// unusable.
void readServerDataFields(Reader& r, ServerData& d) {
    r.text("init", d.init);
    r.optText("init_us", d.init_us);
    r.text("apple_pie", d.apple_pie);
    r.text("inter_b2f_count", d.inter_b2f_count, Kind::Int);
    r.optText("inter_b2f_freq", d.inter_b2f_freq);
    r.optText("ad_fail_interval", d.ad_fail_interval);
    r.optText("ad_limit_interval", d.ad_limit_interval);
    r.optText("ad_limit_hour", d.ad_limit_hour);
    r.optText("ad_limit", d.ad_limit);
    r.text("inter_freq", d.inter_freq, Kind::Decimal);
    r.text("inter_delay", d.inter_delay, Kind::Decimal);
    r.optText("inter_count", d.inter_count);
    r.text("relax_interval", d.relax_interval, Kind::Decimal);
    r.text("trial_MaxNum", d.trial_MaxNum, Kind::Int);
    r.optText("version", d.version);
    r.text("nothanks_interval", d.nothanks_interval, Kind::Int);
}

// jigsawNum is required and must be an integer for every category, although readPackageList tests
// its size for themes alone.
void readPackage(Reader& r, PackageData& p) {
    r.text("category", p.category);
    r.text("id", p.id);
    r.text("goldPrice", p.goldPrice, Kind::Int);
    r.text("goldPriceDiff", p.goldPriceDiff, Kind::Int);
    r.text("fragPrice", p.fragPrice, Kind::Int);
    r.text("jigsawNum", p.jigsawNum, Kind::Int);
}

void readDailyBonus(Reader& r, DailyBonusData& d) {
    r.text("id", d.id);
    r.optText("level", d.level);
    r.text("type", d.type, Kind::Int);
    r.text("count", d.count, Kind::Int);
    r.text("taskKey", d.taskKey);
    r.text("taskValue", d.taskValue, Kind::Int);
    r.text("taskContent", d.taskContent);
}

// Parses text as JSON without exceptions; null when it is not one JSON value.
std::optional<Json> parseJson(std::string_view text, std::string& error) {
    // The cheap checks run first, so an oversized or deeply nested text is refused before any JSON
    // tree is built. A text of exactly kMaxReplyBytes bytes still passes.
    if (text.size() > ch::kMaxReplyBytes) {
        error = fmt::format("larger than {} bytes", ch::kMaxReplyBytes);
        return std::nullopt;
    }
    // Brackets outside strings, counted before any parsing.
    int depth = 0;
    // Brackets inside strings are not nesting. The tuning record travels as a string full of
    // escaped quotes and brackets, so each backslash skips the character after it; otherwise an
    // escaped quote would seem to end the string.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth 32 passes and the 33rd open bracket fails. Closed brackets are subtracted
            // again, so a long flat list isn't deep: [[],[]] reaches 2. Mismatched brackets are
            // left for the parser to refuse.
            if (++depth > kMaxDocumentDepth) {
                error = fmt::format("nested deeper than {} levels", kMaxDocumentDepth);
                return std::nullopt;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // No callback, and false turns exceptions off: a syntax error gives a discarded value, tested
    // next. Empty text ends up there too.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "not a JSON document";
        return std::nullopt;
    }
    return j;
}

// Common path of the single-object readers. The parsed tree j stays alive until the end, as the
// Reader only refers to it, and the record leaves this function only if no error was kept.
template <typename T, typename ReadFields>
ConfigResult<T> readObject(std::string_view text, const char* name, ReadFields readFields) {
    std::string error;
    auto j = parseJson(text, error);
    if (!j) return ConfigResult<T>::fail(std::string(name) + ": " + error);
    Reader r(*j, name);
    T record{};
    readFields(r, record);
    if (!r.ok()) return ConfigResult<T>::fail(r.error());
    return ConfigResult<T>::ok(std::move(record));
}

template <typename T, typename ReadItem>
ConfigResult<std::vector<T>> readArray(std::string_view text, const char* name, ReadItem readItem) {
    std::string error;
    auto j = parseJson(text, error);
    if (!j) return ConfigResult<std::vector<T>>::fail(std::string(name) + ": " + error);
    // The top level here is an array, which a Reader can't wrap without an error. An empty object
    // gives it a valid start, so that list() can be used on the array and its error kept; the
    // object itself is never searched.
    Json holder = Json::object();
    Reader r(holder, name);
    std::vector<T> items;
    r.list(*j, name, items, readItem);
    if (!r.ok()) return ConfigResult<std::vector<T>>::fail(r.error());
    return ConfigResult<std::vector<T>>::ok(std::move(items));
}

// An unreadable number becomes 0. For a record from readInit the fields converted in the checks
// below already passed their form check, so the fallback matters for an Init built in another way.
int toInt(const std::string& s) {
    return parseConfigInt(s).value_or(0);
}
double toDecimal(const std::string& s) {
    return parseConfigDecimal(s).value_or(0);
}

// Returns the first broken rule as text, or an empty string. For each board maximum worth testing
// it finds the number band and the link band, then checks that the number band leaves a usable
// range there.
std::string checkBands(const Init& init) {
    // The board maximum never goes below a game's starting level, so bands below it are
    // optional; past the last band the last band holds. The band in use changes only at a
    // band's min or one past its max, and a band's draw stops changing past 25, so those
    // maxima are the ones to check.
    std::set<int64_t> tops;
    // Up to 25 each maximum changes the highest number a band can draw, so each is tested; 26
    // stands for the larger ones until a band edge changes the band.
    for (int top = kLowestBoardMaxInPlay; top <= 26; ++top) tops.insert(top);
    auto addEdges = [&](const auto& bands) {
        for (const auto& b : bands) {
            if (auto lo = parseConfigInt(b.min)) tops.insert(*lo);
            // Widened before adding 1, because a max of 2147483647 would overflow an int. With
            // bands 5..30 and 31..40 the edges added are 5, 31 and 41, and 41 tests the rule that
            // the band reaching highest goes on holding.
            if (auto hi = parseConfigInt(b.max)) tops.insert(int64_t{*hi} + 1);
        }
    };
    addEdges(init.numCreate);
    addEdges(init.linkCreate);
    for (int64_t top64 : tops) {
        // Edges below the starting level don't occur in play, and one past the int range can't be
        // a board maximum, so neither is a reason to refuse the record.
        if (top64 < kLowestBoardMaxInPlay || top64 > std::numeric_limits<int>::max()) continue;
        const int top = static_cast<int>(top64);
        const NumCreate* band = bandFor(init.numCreate, top);
        if (!band) return fmt::format("Init.numCreate: no band for board maximum {}", top);
        if (!bandFor(init.linkCreate, top))
            return fmt::format("Init.linkCreate: no band for board maximum {}", top);
        int m = toInt(band->m), n = toInt(band->n);
        // m is the lowest number drawn and n is taken off the top. A negative n would raise the
        // top instead: at maximum 25, n = -1 gives 26.
        if (m < 1 || n < 0)
            return fmt::format("Init.numCreate: band {}..{} draws numbers below 1 or above 25",
                               band->min, band->max);
        // The draw runs from m to highest. At board maximum 5 with m = 1, n = 3 gives highest 2
        // and two numbers, which passes; n = 4 gives highest 1 and a single number, which is
        // refused.
        int highest = std::min(top, kHighestNumber) - n;
        if (highest - m + 1 < 2)
            return fmt::format(
                "Init.numCreate: band {}..{} leaves fewer than two numbers at board maximum {}",
                band->min, band->max, top);
        double p = toDecimal(band->p);
        if (p < 0 || p > 1)
            return fmt::format("Init.numCreate: band {}..{} has p outside 0..1", band->min,
                               band->max);
    }
    // Weights are checked in every link band, even one that no tested maximum selects, whereas m,
    // n and p are checked just in the bands found above.
    for (const linkCreate& b : init.linkCreate)
        for (const std::string& w : b.weight)
            if (toDecimal(w) < 0)
                return fmt::format("Init.linkCreate: band {}..{} has a negative weight", b.min,
                                   b.max);
    return {};
}

}  // namespace

namespace {
// The number parse of the documents takes blanks around a number (not inside it).
std::string_view trimBlanks(std::string_view text) {
    // A text of blanks alone gives an empty view, which both number parsers then refuse for want
    // of digits.
    constexpr std::string_view kBlanks = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}
}  // namespace

std::optional<int> parseConfigInt(std::string_view text) {
    text = trimBlanks(text);
    size_t i = 0;
    bool negative = false;
    // The sign is consumed here, so a second one, as in "+-5", meets the digit loop and fails.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stops as soon as the value passes 2147483648, so a long run of digits can't overflow the
        // 64-bit sum. That one value above the int maximum is let through because "-2147483648" is
        // valid; without a minus sign the range test after the loop refuses it.
        if (value > int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> parseConfigDecimal(std::string_view text) {
    // Grammar first: [+-] digits [. digits] | [+-] . digits, then [eE [+-] digits].
    text = trimBlanks(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits start after the sign. The conversion below runs from here, since a from_chars style
    // parse takes no leading plus, and the minus is put back at the end.
    size_t start = i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++intDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++fracDigits;
    }
    // Needs a digit before or after the point, so ".", an empty text, and words such as "inf" or
    // "nan" are turned away here.
    if (intDigits + fracDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // Anything left over makes the text invalid, such as the second point in "1.2.3" or a blank
    // inside the number.
    if (i != text.size()) return std::nullopt;
    double value = 0;
    auto [end, ec] = ch::fromChars(text.data() + start, text.data() + text.size(), value);
    // The conversion must use the whole text and give a finite value, so a text of valid form can
    // still be refused, such as one with an exponent too large for a double.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return text[0] == '-' ? -value : value;
}

ConfigResult<Init> readInit(std::string_view jsonText) {
    return readObject<Init>(jsonText, "Init", readInitFields);
}

ConfigResult<RootData> readRootData(std::string_view jsonText) {
    return readObject<RootData>(jsonText, "RootData", [](Reader& r, RootData& root) {
        r.unexaminedInteger("code", root.code);
        r.unexaminedText("msg", root.msg);
        // The nested record gets its own Reader, so its messages start with ServerData instead of
        // RootData.data. Its error must be handed to r by hand, because readObject looks at r
        // alone.
        if (const Json* data = r.field("data", true)) {
            Reader d(*data, "ServerData");
            readServerDataFields(d, root.data);
            if (!d.ok()) r.fail(d.error());
        }
    });
}

ConfigResult<std::vector<PackageData>> readPackageList(std::string_view jsonText) {
    auto list = readArray<PackageData>(jsonText, "PackageData", readPackage);
    if (!list) return list;
    // Runs after every item has been read, so a malformed field anywhere in the list is reported
    // before a wrong category. One bad package refuses the whole list.
    for (size_t i = 0; i < list->size(); ++i) {
        const PackageData& p = (*list)[i];
        if (p.category != "theme" && p.category != "block")
            return decltype(list)::fail(fmt::format(
                "PackageData[{}].category: {} is neither theme nor block", i, shown(p.category)));
        if (p.category == "theme" && toInt(p.jigsawNum) < 2)
            return decltype(list)::fail(fmt::format(
                "PackageData[{}].jigsawNum: a picture needs at least 2 pieces a side", i));
    }
    return list;
}

ConfigResult<std::vector<DailyBonusData>> readDailyBonusList(std::string_view jsonText) {
    return readArray<DailyBonusData>(jsonText, "DailyBonusData", readDailyBonus);
}

ConfigResult<ServerUserData> readServerUserData(std::string_view jsonText) {
    return readObject<ServerUserData>(jsonText, "ServerUserData", [](Reader& r, ServerUserData& u) {
        r.unexaminedInteger("code", u.code);
        r.unexaminedText("msg", u.msg);
        // An absent data becomes player id 0, but a data of the wrong type, null included, fails
        // the whole reply. code and msg can't make it fail.
        std::optional<int64_t> data;
        r.optInteger("data", data);
        u.data = data.value_or(0);
    });
}

// Returns an empty string when every rule holds, otherwise the first broken rule. It expects
// number fields that already passed their form check, as readInit ensures.
std::string checkInit(const Init& init) {
    if (std::string e = checkBands(init); !e.empty()) return e;
    if (init.checkin.size() != 7)
        return fmt::format("Init.checkin: {} days instead of 7", init.checkin.size());
    for (const std::string& day : init.checkin)
        if (toInt(day) < 0) return "Init.checkin: a negative day reward";
    if (init.spin.size() != 8)
        return fmt::format("Init.spin: {} sectors instead of 8", init.spin.size());
    for (size_t i = 0; i < init.spin.size(); ++i) {
        int img = toInt(init.spin[i].img);
        // An unreadable picture number converts to 0 and so falls outside 1..10 as well.
        if (img < 1 || img > 10)
            return fmt::format("Init.spin[{}].img: picture {} of 1..10", i, img);
        if (toInt(init.spin[i].num) < 0) return fmt::format("Init.spin[{}].num: negative", i);
    }
    // Each max must be above the one before it, so equal neighbours such as 10, 10 are refused.
    // The loop starts at the second band, so an empty list or a single band passes.
    for (size_t i = 1; i < init.cash_group.size(); ++i)
        if (toInt(init.cash_group[i].max) <= toInt(init.cash_group[i - 1].max))
            return fmt::format("Init.cash_group[{}].max: bands must rise", i);
    // Divisors: the countdown fraction, the cash score cycle and the bomb budget.
    if (toDecimal(init.interval) <= 0) return "Init.interval: must be above 0";
    if (toInt(init.withdraw_score) <= 0) return "Init.withdraw_score: must be above 0";
    if (toDecimal(init.game_diff) <= 0) return "Init.game_diff: must be above 0";
    if (toInt(init.revive_limit) <= 0) return "Init.revive_limit: must be above 0";
    return {};
}

ConfigResult<ConfigDocument> readConfigDocument(std::string_view jsonText) {
    auto root = readRootData(jsonText);
    if (!root) return ConfigResult<ConfigDocument>::fail(root.error);
    // init is JSON inside a JSON string, so it goes through the whole reading path a second time,
    // with its own size and depth limits. Any failure here refuses the document.
    auto init = readInit(root->data.init);
    if (!init) return ConfigResult<ConfigDocument>::fail("ServerData.init: " + init.error);
    if (std::string e = checkInit(*init); !e.empty())
        return ConfigResult<ConfigDocument>::fail("ServerData.init: " + e);
    ConfigDocument doc{*root, *init, std::nullopt};
    if (root->data.init_us) {
        // Unlike init, a bad init_us doesn't refuse the document: its error is dropped and
        // doc.init_us stays empty, while root.data.init_us still holds the original text. A
        // consumer has to test the parsed record, not the text.
        auto us = readInit(*root->data.init_us);
        if (us && checkInit(*us).empty()) doc.init_us = *us;
    }
    return ConfigResult<ConfigDocument>::ok(std::move(doc));
}

// ---- writers ----

namespace {

// Leaves the key out when there is no value, instead of writing null, which optText would refuse
// on reading back.
void put(Json& j, const char* key, const std::optional<std::string>& v) {
    if (v) j[key] = *v;
}

Json textArray(const std::vector<std::string>& list) {
    Json a = Json::array();
    for (const std::string& s : list) a.push_back(s);
    return a;
}

// Must write every key that readInitFields requires, or readInit will refuse the result. Values go
// out as the stored strings, so a number keeps its spelling, and the ordered JSON type keeps the
// keys in the order they are added here.
Json initJson(const Init& i) {
    Json j = Json::object();
    Json nums = Json::array();
    // The JSON library turns a braced list into an object when each element is a pair starting
    // with a string, which is the case here and in the similar lists below.
    for (const NumCreate& b : i.numCreate)
        nums.push_back(Json{{"min", b.min}, {"max", b.max}, {"m", b.m}, {"n", b.n}, {"p", b.p}});
    j["numCreate"] = nums;
    Json links = Json::array();
    for (const linkCreate& b : i.linkCreate)
        links.push_back(Json{{"min", b.min}, {"max", b.max}, {"weight", textArray(b.weight)}});
    j["linkCreate"] = links;
    j["interval"] = i.interval;
    j["coin_block_pro"] = i.coin_block_pro;
    put(j, "spin_block_pro", i.spin_block_pro);
    put(j, "bonus_block_gold", i.bonus_block_gold);
    put(j, "super_bonus_block_gold", i.super_bonus_block_gold);
    j["saw_price"] = i.saw_price;
    j["clock_price"] = i.clock_price;
    j["checkin"] = textArray(i.checkin);
    Json spin = Json::array();
    for (const SpinItem& s : i.spin)
        spin.push_back(Json{{"num", s.num}, {"type", s.type}, {"img", s.img}});
    j["spin"] = spin;
    // An absent shop writes no key while an empty one writes [], so the difference survives a
    // round trip.
    if (i.shop) {
        Json shop = Json::array();
        for (const ShopItem& s : *i.shop) {
            Json item = Json::object();
            put(item, "num", s.num);
            put(item, "type", s.type);
            put(item, "desc", s.desc);
            put(item, "img", s.img);
            put(item, "price", s.price);
            shop.push_back(item);
        }
        j["shop"] = shop;
    }
    j["revive_price"] = i.revive_price;
    put(j, "daily_puzzle_max", i.daily_puzzle_max);
    put(j, "puzzle_time_m", i.puzzle_time_m);
    put(j, "puzzle_time_n", i.puzzle_time_n);
    j["cash_block_time"] = i.cash_block_time;
    j["withdraw_score"] = i.withdraw_score;
    j["cash_block_price"] = i.cash_block_price;
    j["cash_bonus_price"] = i.cash_bonus_price;
    j["cash_25_bonus_price"] = i.cash_25_bonus_price;
    j["cash_package_price"] = i.cash_package_price;
    j["cash_bubble_price"] = i.cash_bubble_price;
    j["cash_bubble_time"] = i.cash_bubble_time;
    j["cash_treasure_chest_price"] = i.cash_treasure_chest_price;
    Json groups = Json::array();
    for (const CashGroupItem& c : i.cash_group)
        groups.push_back(Json{{"max", c.max}, {"multi", c.multi}, {"time_multi", c.time_multi}});
    j["cash_group"] = groups;
    j["revive_limit"] = i.revive_limit;
    j["game_diff"] = i.game_diff;
    j["boom_alpha"] = i.boom_alpha;
    j["boom_cd"] = i.boom_cd;
    j["cash_dailyraward_price"] = i.cash_dailyraward_price;
    return j;
}

std::string dump(const Json& j) {
    // Compact output with non-ASCII characters left as UTF-8. The replace handler swaps invalid
    // UTF-8 for a replacement character, where the library's default would throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string writeInit(const Init& init) {
    return dump(initJson(init));
}

std::string writeRootData(const RootData& root) {
    const ServerData& d = root.data;
    Json data = Json::object();
    // Written as a string holding JSON, not as a nested object, which is what readServerDataFields
    // expects. It is the stored text: a changed Init shows up here only once the result of
    // writeInit is placed in root.data.init.
    data["init"] = d.init;
    put(data, "init_us", d.init_us);
    data["apple_pie"] = d.apple_pie;
    data["inter_b2f_count"] = d.inter_b2f_count;
    put(data, "inter_b2f_freq", d.inter_b2f_freq);
    put(data, "ad_fail_interval", d.ad_fail_interval);
    put(data, "ad_limit_interval", d.ad_limit_interval);
    put(data, "ad_limit_hour", d.ad_limit_hour);
    put(data, "ad_limit", d.ad_limit);
    data["inter_freq"] = d.inter_freq;
    data["inter_delay"] = d.inter_delay;
    put(data, "inter_count", d.inter_count);
    data["relax_interval"] = d.relax_interval;
    data["trial_MaxNum"] = d.trial_MaxNum;
    put(data, "version", d.version);
    data["nothanks_interval"] = d.nothanks_interval;
    Json j = Json::object();
    if (root.code) j["code"] = *root.code;
    put(j, "msg", root.msg);
    j["data"] = data;
    return dump(j);
}

std::string writePackageList(const std::vector<PackageData>& list) {
    Json a = Json::array();
    for (const PackageData& p : list)
        a.push_back(Json{{"category", p.category},
                         {"id", p.id},
                         {"goldPrice", p.goldPrice},
                         {"goldPriceDiff", p.goldPriceDiff},
                         {"fragPrice", p.fragPrice},
                         {"jigsawNum", p.jigsawNum}});
    return dump(a);
}

std::string writeDailyBonusList(const std::vector<DailyBonusData>& list) {
    Json a = Json::array();
    for (const DailyBonusData& d : list) {
        // Built key by key, not as one braced list, because level is left out when absent.
        Json item = Json::object();
        item["id"] = d.id;
        put(item, "level", d.level);
        item["type"] = d.type;
        item["count"] = d.count;
        item["taskKey"] = d.taskKey;
        item["taskValue"] = d.taskValue;
        item["taskContent"] = d.taskContent;
        a.push_back(item);
    }
    return dump(a);
}

std::string writeServerUserData(const ServerUserData& reply) {
    Json j = Json::object();
    if (reply.code) j["code"] = *reply.code;
    put(j, "msg", reply.msg);
    // Always written, so a reply read without data is written back with an explicit 0 and reads as
    // the same record.
    j["data"] = reply.data;
    return dump(j);
}
