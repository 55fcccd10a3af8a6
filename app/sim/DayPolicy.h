// How a simulated player answers each kind of offer: take it plain, with a video, or refuse
// it, by stated chances per kind or by the bot's own rule; read from a JSON file.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

class BotRandom;

enum class Answer { plain, video, refuse };

// The offers a player meets, each a key of the policy file.
const std::vector<std::string>& offerKinds();

struct OfferChances {
    double plain = 0, video = 0, refuse = 0;  // sum to 1
};

struct DayPolicy {
    // Kinds without chances follow the bot's rule: the video wherever there is one (it pays
    // most), otherwise the plain offer; never a refusal.
    std::map<std::string, OfferChances> chances;
    std::string text;  // the file as read, for the report; empty: the bot's rule throughout

    Answer answer(const std::string& kind, BotRandom& random) const;
};

// {"cash_reward": {"plain": 0.5, "video": 0.3, "refuse": 0.2}, "wheel": "bot", ...}: each
// value the chances of the three answers (those left out are 0; they must sum to 1) or
// "bot". Answers the policy, or nothing with `error` naming the file and the field.
std::optional<DayPolicy> parseDayPolicy(const std::string& path, const std::string& text,
                                        std::string& error);
