/*
 * Parses the cash tier document and checks it before a caller gets any of it. Four lists are read
 * by the same rules, then compared in length pairwise; the first problem found ends the reading
 * with a message naming the place.
 */
#include "backend/CashTiers.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace {

using Json = nlohmann::json;

// Returns an empty text on success, otherwise the error. On a failure partway `out` keeps the
// entries read so far, so the caller must discard it.
std::string readList(const Json& doc, const char* key, std::vector<int>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return fmt::format("CashTiers.{}: missing", key);
    if (!it->is_array()) return fmt::format("CashTiers.{}: not a list", key);
    if (it->size() < kMinCashTiers)
        return fmt::format("CashTiers.{}: {} tiers, at least {} are needed", key, it->size(),
                           kMinCashTiers);
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& v = (*it)[i];
        // The type test comes first because get would throw on a text. 5.0 is refused as well,
        // being stored as a float. The upper bound makes the later cast to int lossless.
        if (!v.is_number_integer() || v.get<int64_t>() <= 0 || v.get<int64_t>() > 100000000)
            return fmt::format("CashTiers.{}[{}]: not a whole number from 1 to 100000000", key, i);
        const int n = static_cast<int>(v.get<int64_t>());
        // Equal neighbours pass: 100, 100, 300 is accepted, while 100, 300, 200 fails at index 2.
        if (!out.empty() && n < out.back())
            return fmt::format("CashTiers.{}[{}]: {} is below the tier before it ({})", key, i, n,
                               out.back());
        out.push_back(n);
    }
    return {};
}

}  // namespace

ConfigResult<CashTiers> readCashTiers(std::string_view jsonText) {
    using Result = ConfigResult<CashTiers>;
    if (jsonText.size() > ch::kMaxReplyBytes) return Result::fail("CashTiers: too long");
    // With exceptions turned off, a syntax error yields a discarded value, tested next.
    const Json doc = Json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return Result::fail("CashTiers: not a JSON document");
    if (!doc.is_object()) return Result::fail("CashTiers: not an object");
    CashTiers t;
    for (auto [key, list] : {std::pair{"NeedCashList", &t.NeedCashList},
                             std::pair{"NeedMaxCountList", &t.NeedMaxCountList},
                             std::pair{"NeedCashList_US", &t.NeedCashList_US},
                             std::pair{"NeedMaxCountList_US", &t.NeedMaxCountList_US}})
        if (std::string e = readList(doc, key, *list); !e.empty()) return Result::fail(e);
    // Lengths must match within a pair only; the _US lists may have a different number of tiers
    // from these.
    if (t.NeedCashList.size() != t.NeedMaxCountList.size())
        return Result::fail("CashTiers: NeedCashList and NeedMaxCountList differ in length");
    if (t.NeedCashList_US.size() != t.NeedMaxCountList_US.size())
        return Result::fail("CashTiers: NeedCashList_US and NeedMaxCountList_US differ in length");
    return Result::ok(std::move(t));
}
