/*
 * Lists a configuration document as rows of path, value and whether the game reads it, changes one
 * number in it by path, and tells whether two documents differ only in what the game ignores. The
 * document nests JSON inside JSON: data holds init as text that is itself a record, so listing and
 * editing both open that text, and editing packs it up again. Paths starting with Init or
 * ServerData tie the parts together. The comparison uses the reader for what matters and the
 * listing for what remains.
 */
#include "app/sim/ConfigFields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "backend/ConfigRecords.h"

namespace {

using nlohmann::ordered_json;

// The fields the reader takes but no part of the game uses. Kept beside forReading(), which
// clears the same ones: the two lists are one fact.
const std::vector<std::string>& unreadFields() {
    // Spelt exactly as listRecord builds its paths, prefix included, because isUnread compares
    // whole strings. code and msg do not pass through there: configFields itself marks everything
    // beside data as unread.
    static const std::vector<std::string> names = {"Init.spin_block_pro",
                                                   "Init.shop",
                                                   "Init.daily_puzzle_max",
                                                   "Init.puzzle_time_m",
                                                   "Init.puzzle_time_n",
                                                   "ServerData.init_us",
                                                   "ServerData.inter_b2f_freq",
                                                   "ServerData.ad_fail_interval",
                                                   "ServerData.ad_limit_interval",
                                                   "ServerData.ad_limit_hour",
                                                   "ServerData.ad_limit",
                                                   "ServerData.inter_count",
                                                   "ServerData.version",
                                                   "code",
                                                   "msg"};
    return names;
}

void clearUnread(Init& i) {
    i.spin_block_pro.reset();
    i.shop.reset();
    i.daily_puzzle_max.reset();
    i.puzzle_time_m.reset();
    i.puzzle_time_n.reset();
}

// The document as the game sees it: unread fields cleared, the tuning text replaced by its
// record (so spacing and key order inside it do not count).
std::optional<ConfigDocument> forReading(const std::string& text) {
    // A document the reader refuses gives no value, and the comparison then answers false.
    ConfigResult<ConfigDocument> doc = readConfigDocument(text);
    if (!doc) return std::nullopt;
    ConfigDocument d = *doc;
    clearUnread(d.init);
    d.init_us.reset();
    ServerData& s = d.root.data;
    s.init.clear();
    s.init_us.reset();
    for (std::optional<std::string>* f :
         {&s.inter_b2f_freq, &s.ad_fail_interval, &s.ad_limit_interval, &s.ad_limit_hour,
          &s.ad_limit, &s.inter_count, &s.version})
        f->reset();
    d.root.code.reset();
    d.root.msg.reset();
    return d;
}

// Drops the quotes of a string, so the number 5 and the string "5" both list as 5.
std::string scalarText(const ordered_json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// Keys the readers know: the ones the writers give back for a document read in full.
bool knownKey(const ordered_json& known, const std::string& key) {
    // When the document could not be read, known is null and no key counts as known.
    return known.is_object() && known.contains(key);
}

// The text inside a field that holds a JSON record, parsed; discarded when it is none.
ordered_json opened(const ordered_json& field) {
    if (!field.is_string()) return ordered_json::value_t::discarded;
    const ordered_json inner = ordered_json::parse(field.get<std::string>(), nullptr, false);
    // Valid JSON that is no record, such as 5 or [1], is turned away like broken text, so callers
    // need just one test.
    return inner.is_object() ? inner : ordered_json(ordered_json::value_t::discarded);
}

bool isUnread(const std::string& topPath) {
    const auto& u = unreadFields();
    return std::find(u.begin(), u.end(), topPath) != u.end();
}

void listRecord(const ordered_json& record, const std::string& prefix, const ordered_json& known,
                std::vector<ConfigField>& out) {
    // A list of records becomes one row per entry: numCreate holding {"n":3,"p":[1,2]} gives the
    // path Init.numCreate[0] with the value "n 3, p 1/2". Any other field gives a single row, with
    // lists joined by " / " and records shown as JSON.
    for (const auto& [key, value] : record.items()) {
        const std::string path = prefix + key;
        const bool read = knownKey(known, key) && !isUnread(path);
        if (value.is_array()) {
            // An empty list must not count as a list of records: the loop below would add no row
            // and the field would vanish from the listing. It is shown as "(empty)" instead.
            bool records = !value.empty();
            for (const ordered_json& e : value) records = records && e.is_object();
            if (records) {
                for (size_t i = 0; i < value.size(); ++i) {
                    std::string s;
                    for (const auto& [k, v] : value[i].items()) {
                        std::string vs;
                        if (v.is_array())
                            for (const ordered_json& x : v)
                                vs += (vs.empty() ? "" : "/") + scalarText(x);
                        else
                            vs = scalarText(v);
                        s += fmt::format("{}{} {}", s.empty() ? "" : ", ", k, vs);
                    }
                    out.push_back({fmt::format("{}[{}]", path, i), s, read});
                }
                continue;
            }
            std::string s;
            for (const ordered_json& e : value) s += (s.empty() ? "" : " / ") + scalarText(e);
            out.push_back({path, s.empty() ? "(empty)" : s, read});
            continue;
        }
        out.push_back({path, value.is_object() ? value.dump() : scalarText(value), read});
    }
}

// One step of a path: a key, or an index in brackets or as a number between dots.
std::vector<std::string> pathSteps(const std::string& path) {
    std::vector<std::string> steps;
    std::string cur;
    for (char c : path) {
        // Empty pieces are skipped, so the "]." in Init.numCreate[0].p makes no step of its own.
        // That path gives Init, numCreate, 0, p, and so does Init.numCreate.0.p.
        if (c == '.' || c == '[' || c == ']') {
            if (!cur.empty()) steps.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) steps.push_back(cur);
    return steps;
}

bool isIndex(const std::string& s) {
    // At most five digits, so the std::stoul in withField cannot overflow. A longer number is
    // treated as a key and reported as a missing field.
    return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), ::isdigit);
}

}  // namespace

// Writes up to six decimals without trailing zeros: 2.5 goes from "2.500000" to "2.5", and 100
// from "100.000000" to "100", since trimming stops at the point. A tiny negative such as
// -0.0000001 rounds to "-0", which becomes "0".
std::string fieldNumber(double value) {
    std::string s = fmt::format("{:.6f}", value);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::vector<ConfigField> configFields(const std::string& document) {
    std::vector<ConfigField> out;
    const ordered_json root = ordered_json::parse(document, nullptr, false);
    if (!root.is_object()) return out;
    // What the readers know, to mark fields they drop unread.
    ordered_json knownRoot, knownInit;
    // The known keys come from writing the parsed records out again: a key missing from that
    // output was not taken in by the reader. If reading fails, both stay null and every row is
    // marked unread.
    if (ConfigResult<ConfigDocument> doc = readConfigDocument(document)) {
        knownRoot = ordered_json::parse(writeRootData(doc->root), nullptr, false);
        knownInit = ordered_json::parse(writeInit(doc->init), nullptr, false);
    }
    const ordered_json knownData =
        knownRoot.is_object() && knownRoot.contains("data") ? knownRoot["data"] : ordered_json();
    for (const auto& [key, value] : root.items()) {
        if (key != "data") {
            out.push_back(
                {key, value.is_string() ? value.get<std::string>() : value.dump(), false});
            continue;
        }
        // A data field that is no record adds no rows.
        if (!value.is_object()) continue;
        for (const auto& [dk, dv] : value.items()) {
            if (dk == "init" || dk == "init_us") {
                const ordered_json inner = opened(dv);
                // Text that does not open as a record falls through and is listed raw, as
                // ServerData.init or ServerData.init_us. The opened init_us gets an empty known
                // record, so its rows are marked unread.
                if (!inner.is_discarded()) {
                    const bool isInit = dk == "init";
                    std::vector<ConfigField> rows;
                    listRecord(inner, isInit ? "Init." : "ServerData.init_us.",
                               isInit ? knownInit : ordered_json(), rows);
                    for (ConfigField& f : rows) out.push_back(std::move(f));
                    continue;
                }
            }
            std::vector<ConfigField> rows;
            // Wrapped as a record of one key so that listRecord builds the path and the read mark
            // as it does for Init.
            listRecord(ordered_json{{dk, dv}}, "ServerData.", knownData, rows);
            for (ConfigField& f : rows) out.push_back(std::move(f));
        }
    }
    return out;
}

// Changes a number that already exists and returns the whole document as new text; the input stays
// as it was. On failure it returns nothing and puts the reason in error; on success error is not
// touched.
std::optional<std::string> withField(const std::string& document, const std::string& path,
                                     double value, std::string& error) {
    ordered_json root = ordered_json::parse(document, nullptr, false);
    if (!root.is_object() || !root.contains("data") || !root["data"].is_object()) {
        error = "the document has no data record";
        return std::nullopt;
    }
    const std::vector<std::string> steps = pathSteps(path);
    // At least one step must follow the record's name, so "Init" alone is refused.
    if (steps.size() < 2 || (steps[0] != "Init" && steps[0] != "ServerData")) {
        error = fmt::format(
            "{}: a field is named from Init or ServerData, for example Init.interval, "
            "Init.numCreate[0].p or ServerData.inter_freq",
            path);
        return std::nullopt;
    }
    ordered_json& data = root["data"];
    const bool inInit = steps[0] == "Init";
    ordered_json init;
    if (inInit) {
        init = data.contains("init") ? opened(data["init"]) : ordered_json();
        if (!init.is_object()) {
            error = "the document's init record does not read";
            return std::nullopt;
        }
    }
    // For Init the walk goes through a separate parsed copy that has to be written back at the
    // end; for ServerData it changes root directly. Only init is opened, so a path into init_us
    // held as text ends in the missing-field error.
    ordered_json* at = inInit ? &init : &data;
    std::string walked = steps[0];
    for (size_t i = 1; i < steps.size(); ++i) {
        const std::string& s = steps[i];
        // Digits count as an index only inside a list; in a record the same step is looked up as a
        // key.
        if (at->is_array() && isIndex(s)) {
            const size_t index = std::stoul(s);
            if (index >= at->size()) {
                error = fmt::format("{}: {} has {} entries, none numbered {}", path, walked,
                                    at->size(), index);
                return std::nullopt;
            }
            at = &(*at)[index];
            walked += fmt::format("[{}]", index);
            continue;
        }
        // The check has to come before the subscript below, which would otherwise add a null entry
        // for a misspelt name. No field is ever created here.
        if (!at->is_object() || !at->contains(s)) {
            error = fmt::format("{}: the document has no field {} in {}", path, s, walked);
            return std::nullopt;
        }
        at = &(*at)[s];
        walked += "." + s;
    }
    // The field keeps its kind: a number held as text is written back as text, and only if the old
    // text reads as a decimal.
    if (at->is_string()) {
        if (!parseConfigDecimal(at->get<std::string>())) {
            error = fmt::format("{}: holds \"{}\", not a number", path, at->get<std::string>());
            return std::nullopt;
        }
        *at = fieldNumber(value);
    } else if (at->is_number()) {
        // A whole value keeps an integer field an integer, so 5 set to 6 is written 6, while 6.5
        // turns it into a real number. A field that was already real stays so: 0.5 set to 2 is
        // written 2.0.
        if (at->is_number_integer() && value == std::floor(value))
            *at = static_cast<int64_t>(value);
        else
            *at = value;
    } else {
        error = fmt::format("{}: is a {}, not a number", path,
                            at->is_array()    ? "list"
                            : at->is_object() ? "record"
                                              : "non-number");
        return std::nullopt;
    }
    // Without this step a change under Init would be lost with the local copy. Key order survives
    // the rewrite, but the original spacing does not.
    if (inInit) data["init"] = init.dump();
    return root.dump();
}

// True needs both halves: the game reads the two alike, and their listings still differ. A change
// to Init.shop alone gives true; two identical documents give false, as does one that cannot be
// read.
bool differOnlyInUnreadFields(const std::string& a, const std::string& b) {
    const std::optional<ConfigDocument> ra = forReading(a), rb = forReading(b);
    if (!ra || !rb || !(*ra == *rb)) return false;
    // Equal as the game reads them: they must differ somewhere else to say so (key order
    // does not count).
    std::vector<ConfigField> fa = configFields(a), fb = configFields(b);
    auto byPath = [](const ConfigField& x, const ConfigField& y) { return x.path < y.path; };
    std::sort(fa.begin(), fa.end(), byPath);
    std::sort(fb.begin(), fb.end(), byPath);
    auto same = [](const ConfigField& x, const ConfigField& y) {
        return x.path == y.path && x.value == y.value;
    };
    // The sizes are compared first because std::equal reads as many rows from fb as fa has.
    return !(fa.size() == fb.size() && std::equal(fa.begin(), fa.end(), fb.begin(), same));
}
