/*
 * Reads the JSON text of a policy into chances per offer kind, then draws a simulated player's
 * answers from them. parseDayPolicy takes its keys from the list in offerKinds and stops at the
 * first wrong entry, so a policy it returns holds only known kinds whose chances sum to 1.
 * DayPolicy::answer relies on that sum and does not check it again.
 */
#include "app/sim/DayPolicy.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/bots/Bots.h"

const std::vector<std::string>& offerKinds() {
    static const std::vector<std::string> kinds = {
        "check_in",   "cash_reward", "merge_reward", "case",      "wheel",
        "wheel_stop", "revive",      "bomb",         "challenge", "puzzle"};
    return kinds;
}

Answer DayPolicy::answer(const std::string& kind, BotRandom& random) const {
    const auto it = chances.find(kind);
    // Returns before any draw, so giving a kind chances, or taking them away, shifts the draws
    // that later offers get from the same random.
    if (it == chances.end()) return Answer::video;
    // A draw in millionths: the same seed, the same answers on every machine.
    const double u = random.below(1000000) / 1e6;
    // The chances lie end to end from 0: with plain 0.5 and video 0.3, a draw of 0.65 is a video
    // and 0.9 a refusal. Refuse takes whatever is left, including a rounding gap in the sum.
    if (u < it->second.plain) return Answer::plain;
    if (u < it->second.plain + it->second.video) return Answer::video;
    return Answer::refuse;
}

std::optional<DayPolicy> parseDayPolicy(const std::string& path, const std::string& text,
                                        std::string& error) {
    // The false turns exceptions off: bad JSON comes back as a discarded value, tested below.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& field, const std::string& why) {
        error = field.empty() ? fmt::format("the policy {}: {}", path, why)
                              : fmt::format("the policy {}: {}: {}", path, field, why);
        return std::nullopt;
    };
    if (doc.is_discarded()) return fail("", "not JSON");
    if (!doc.is_object()) return fail("", "expected an object of offer kinds");
    DayPolicy policy;
    policy.text = text;
    const std::vector<std::string>& kinds = offerKinds();
    for (const auto& [kind, value] : doc.items()) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            return fail(kind,
                        fmt::format("not an offer kind (the kinds: {})", fmt::join(kinds, ", ")));
        // Nothing is stored for "bot", so answer treats the kind like one left out of the file.
        if (value.is_string() && value.get<std::string>() == "bot") continue;
        if (!value.is_object())
            return fail(kind, "expected \"bot\" or chances {\"plain\", \"video\", \"refuse\"}");
        OfferChances c;
        for (const auto& [answer, chance] : value.items()) {
            const std::string field = kind + "." + answer;
            double* slot = answer == "plain"    ? &c.plain
                           : answer == "video"  ? &c.video
                           : answer == "refuse" ? &c.refuse
                                                : nullptr;
            if (!slot) return fail(field, "not an answer (plain, video or refuse)");
            // Checked one by one because 1.5 and -0.5 would pass the sum test together.
            if (!chance.is_number() || chance.get<double>() < 0 || chance.get<double>() > 1)
                return fail(field, "expected a chance from 0 to 1");
            *slot = chance.get<double>();
        }
        // The tolerance lets decimal fractions through that do not add up to exactly 1 in binary.
        if (std::abs(c.plain + c.video + c.refuse - 1) > 1e-6)
            return fail(
                kind, fmt::format("the chances sum to {:g}, not 1", c.plain + c.video + c.refuse));
        policy.chances[kind] = c;
    }
    return policy;
}
