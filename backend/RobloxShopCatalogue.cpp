/*
 * Turns the shop catalogue's JSON text into a record, or into one error that names the faulty
 * entry. The work has two passes: first the fields are copied with their types checked, then the
 * values are checked, some against each other, such as task positions against the task list. The
 * Fields objects for the document and its nested entries share one error string. The first fault
 * fills it, after which further reads do nothing, so no test is needed after each field.
 */
#include "backend/RobloxShopCatalogue.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace {

using Json = nlohmann::json;

// Reads fields of one object; the first fault is kept with the path of its entry.
class Fields {
  public:
    // Keeps references to the object and the error text, so both must outlive this reader. A value
    // that is not an object sets the error here, which makes field() return null before it
    // searches.
    Fields(const Json& obj, std::string where, std::string& error)
        : obj_(obj), where_(std::move(where)), error_(error) {
        if (error_.empty() && !obj_.is_object()) error_ = where_ + ": not an object";
    }
    bool ok() const { return error_.empty(); }
    std::string path(const char* key) const { return where_ + "." + key; }
    void fail(std::string text) {
        if (error_.empty()) error_ = std::move(text);
    }
    // Returns null both for a missing key and after an earlier fault, so callers simply skip the
    // read and leave their output as it was.
    const Json* field(const char* key) {
        if (!ok()) return nullptr;
        auto it = obj_.find(key);
        if (it == obj_.end()) {
            fail(path(key) + ": missing");
            return nullptr;
        }
        return &*it;
    }
    void integer(const char* key, int32_t& out) {
        if (const Json* v = field(key)) readInt(*v, path(key), out);
    }
    void text(const char* key, std::string& out) {
        const Json* v = field(key);
        if (!v) return;
        if (!v->is_string()) return fail(path(key) + ": not a text");
        out = v->get<std::string>();
    }
    void intList(const char* key, std::vector<int32_t>& out) {
        const Json* v = field(key);
        if (!v) return;
        if (!v->is_array()) return fail(path(key) + ": not a list");
        // A bad element leaves n at 0 and still adds it, but ok() then ends the loop and
        // readRobloxShopData discards the record.
        for (size_t i = 0; i < v->size() && ok(); ++i) {
            int32_t n = 0;
            readInt((*v)[i], fmt::format("{}[{}]", path(key), i), n);
            out.push_back(n);
        }
    }
    // A list of integers written as texts ("12").
    void intTextList(const char* key, std::vector<std::string>& out) {
        const Json* v = field(key);
        if (!v) return;
        if (!v->is_array()) return fail(path(key) + ": not a list");
        for (size_t i = 0; i < v->size() && ok(); ++i) {
            const Json& s = (*v)[i];
            int32_t n = 0;
            // The range of int32_t applies too: "12" passes, while 12 without quotes, "-1", "1.5"
            // and "2147483648" are refused. The list keeps the text, not the number.
            if (!s.is_string() || !wholeText(s.get<std::string>(), n) || n < 0)
                return fail(
                    fmt::format("{}[{}]: not a whole number 0 or above in text", path(key), i));
            out.push_back(s.get<std::string>());
        }
    }
    // Each element of the list under key read by one(entry, where).
    template <typename T, typename F>
    void list(const char* key, std::vector<T>& out, F one) {
        const Json* v = field(key);
        if (!v) return;
        if (!v->is_array()) return fail(path(key) + ": not a list");
        for (size_t i = 0; i < v->size() && ok(); ++i) {
            T item;
            one((*v)[i], fmt::format("{}[{}]", path(key), i), item);
            out.push_back(std::move(item));
        }
    }

    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit, so comparing end with the text's end refuses "30s". A negative number passes;
    // callers test for that themselves.
    static bool wholeText(const std::string& s, int32_t& n) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        return ec == std::errc() && end == s.data() + s.size() && !s.empty();
    }

  private:
    void readInt(const Json& v, const std::string& where, int32_t& out) {
        // The type test comes first because get would convert a fraction and throw on a text; even
        // 1.0 is refused. Comparing in 64 bits catches 2147483648 before the cast could change it.
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max())
            return fail(where + ": not a whole number");
        out = static_cast<int32_t>(v.get<int64_t>());
    }

    const Json& obj_;
    std::string where_;
    std::string& error_;
};

// For a negative number this is the minus sign, so it matches no digit.
char firstDigit(int32_t id) {
    return std::to_string(id)[0];
}

template <typename Item>
void readItem(Fields& f, Item& it) {
    f.integer("ID", it.ID);
    f.text("Name", it.Name);
    f.text("Description", it.Description);
    f.text("Level", it.Level);
    f.text("Img", it.Img);
    // Decided at compile time: only the item type that has this member needs the key in its JSON.
    if constexpr (requires { it.Subcategory; }) f.text("Subcategory", it.Subcategory);
    f.integer("CostType", it.CostType);
    f.integer("CostValue", it.CostValue);
    f.intTextList("Weight", it.Weight);
    f.text("Msg", it.Msg);
}

// The limits the draws rely on, for one character or prop.
template <typename Item>
std::string checkItem(const Item& it, const std::string& where, size_t thresholds,
                      bool isCharacter) {
    const char d = firstDigit(it.ID);
    if (isCharacter && d != '2') return where + ".ID: a character's ID begins with 2";
    // The sign test is needed besides the digits: 0 gives '0' and -31 gives '-', and neither is
    // '1' or '2'.
    if (!isCharacter && (d == '1' || d == '2' || it.ID <= 0))
        return where + ".ID: a prop's ID begins with a digit other than 1 and 2";
    if (it.CostValue <= 0) return where + ".CostValue: must be above 0";
    // Only too few weights fail: with 3 thresholds, 2 weights are refused and 4 pass.
    if (it.Weight.size() < thresholds)
        return fmt::format("{}.Weight: {} weights for {} thresholds of ChipWeight_group", where,
                           it.Weight.size(), thresholds);
    return {};
}

}  // namespace

ConfigResult<RobloxShopDataConfig> readRobloxShopData(std::string_view jsonText) {
    using Result = ConfigResult<RobloxShopDataConfig>;
    if (jsonText.size() > ch::kMaxReplyBytes) return Result::fail("RobloxShopDataConfig: too long");
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const Json doc = Json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return Result::fail("RobloxShopDataConfig: not a JSON document");
    std::string error;
    RobloxShopDataConfig c;
    Fields f(doc, "RobloxShopDataConfig", error);
    // The nested reader gets the entry's own path, so a fault reads like
    // RobloxShopDataConfig.Robux_list[2].CostValue: missing.
    f.list("Robux_list", c.Robux_list, [&](const Json& j, std::string where, RobuxData& r) {
        Fields e(j, std::move(where), error);
        e.integer("ID", r.ID);
        e.integer("RobuxValue", r.RobuxValue);
        e.integer("CostType", r.CostType);
        e.integer("CostValue", r.CostValue);
        e.text("iconPath", r.iconPath);
        e.integer("TaskID", r.TaskID);
    });
    f.list("Characters_list", c.Characters_list,
           [&](const Json& j, std::string where, RobloxItemData& it) {
               Fields e(j, std::move(where), error);
               readItem(e, it);
           });
    f.list("Props_list", c.Props_list,
           [&](const Json& j, std::string where, RobloxItemTwoData& it) {
               Fields e(j, std::move(where), error);
               readItem(e, it);
           });
    f.intList("ChipWeight_group", c.ChipWeight_group);
    {
        const Json* rows = f.field("ChipGetValue_group");
        if (rows && !rows->is_array())
            f.fail("RobloxShopDataConfig.ChipGetValue_group: not a list");
        for (size_t i = 0; rows && rows->is_array() && i < rows->size() && f.ok(); ++i) {
            std::vector<int32_t> row;
            // Fields reads by key, so each bare row is wrapped in a small object to reuse intList.
            // The wrapper must outlive e, and its key shows in errors, as in
            // ChipGetValue_group[2].row: not a list.
            Json wrap = {{"row", (*rows)[i]}};
            Fields e(wrap, fmt::format("RobloxShopDataConfig.ChipGetValue_group[{}]", i), error);
            e.intList("row", row);
            c.ChipGetValue_group.push_back(std::move(row));
        }
    }
    f.text("ChipGetAds_CD", c.ChipGetAds_CD);
    f.intList("ChipWeight_CA", c.ChipWeight_CA);
    f.intList("RookiePackage", c.RookiePackage);
    f.list("Task", c.Task, [&](const Json& j, std::string where, TaskItemData& t) {
        Fields e(j, std::move(where), error);
        e.integer("Type", t.Type);
        e.integer("Value", t.Value);
        e.text("PicURI", t.PicURI);
        e.text("Description", t.Description);
    });
    f.integer("RookiePackageCount", c.RookiePackageCount);
    f.integer("RookiePackageMulti", c.RookiePackageMulti);
    // The checks below rely on completely read fields, so a reading fault ends here and the
    // half-filled record is dropped.
    if (!error.empty()) return Result::fail(error);

    const std::string top = "RobloxShopDataConfig.";
    for (size_t i = 0; i < c.Robux_list.size(); ++i) {
        const RobuxData& r = c.Robux_list[i];
        const std::string where = fmt::format("{}Robux_list[{}]", top, i);
        if (firstDigit(r.ID) != '1')
            return Result::fail(where + ".ID: a reward's ID begins with 1");
        if (r.CostValue <= 0) return Result::fail(where + ".CostValue: must be above 0");
        // The cast keeps the comparison signed, so -1 stays below the size and passes as no task.
        // With 3 tasks, positions 0 to 2 pass and 3 is refused.
        if (r.TaskID >= static_cast<int32_t>(c.Task.size()))
            return Result::fail(
                fmt::format("{}.TaskID: {} is past the {} tasks", where, r.TaskID, c.Task.size()));
    }
    // The bubble reward draws from both lists.
    if (c.Characters_list.empty()) return Result::fail(top + "Characters_list: empty");
    if (c.Props_list.empty()) return Result::fail(top + "Props_list: empty");
    const size_t thresholds = c.ChipWeight_group.size();
    for (size_t i = 0; i < c.Characters_list.size(); ++i)
        if (std::string e =
                checkItem(c.Characters_list[i], fmt::format("{}Characters_list[{}]", top, i),
                          thresholds, true);
            !e.empty())
            return Result::fail(e);
    for (size_t i = 0; i < c.Props_list.size(); ++i)
        if (std::string e = checkItem(c.Props_list[i], fmt::format("{}Props_list[{}]", top, i),
                                      thresholds, false);
            !e.empty())
            return Result::fail(e);
    // The count is checked before the next test indexes both weights.
    if (c.ChipWeight_CA.size() != 2)
        return Result::fail(
            fmt::format("{}ChipWeight_CA: {} weights instead of 2", top, c.ChipWeight_CA.size()));
    // One weight may be 0: 0 and 5 pass, 0 and 0 fail because their sum is 0.
    if (c.ChipWeight_CA[0] < 0 || c.ChipWeight_CA[1] < 0 ||
        c.ChipWeight_CA[0] + c.ChipWeight_CA[1] <= 0)
        return Result::fail(top + "ChipWeight_CA: weights must be 0 or above and not both 0");
    // More rows than needed are accepted, and the sign check below covers those as well.
    if (c.ChipGetValue_group.size() < kChipValueRows)
        return Result::fail(fmt::format("{}ChipGetValue_group: {} rows, {} are needed", top,
                                        c.ChipGetValue_group.size(), kChipValueRows));
    for (size_t i = 0; i < c.ChipGetValue_group.size(); ++i)
        for (int32_t w : c.ChipGetValue_group[i])
            if (w < 0)
                return Result::fail(
                    fmt::format("{}ChipGetValue_group[{}]: a negative weight", top, i));
    for (size_t i = 0; i < c.Task.size(); ++i)
        if (c.Task[i].Value <= 0)
            return Result::fail(fmt::format("{}Task[{}].Value: must be above 0", top, i));
    // cd serves only this check; the record keeps the text. "0" is accepted, an empty text or "-5"
    // is not.
    int32_t cd = 0;
    if (!Fields::wholeText(c.ChipGetAds_CD, cd) || cd < 0)
        return Result::fail(top + "ChipGetAds_CD: not a whole number of seconds in text");
    if (c.RookiePackageMulti < 1)
        return Result::fail(top + "RookiePackageMulti: must be 1 or more");
    return Result::ok(std::move(c));
}
