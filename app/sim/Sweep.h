// A sweep of one configuration field: FIELD=FROM:TO:STEP, the values it takes, and the
// document played at each value.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct Sweep {
    std::string text;   // as given: Init.interval=8:16:1
    std::string field;  // Init.interval
    std::vector<double> values;
    std::vector<std::string> documents;  // one per value
};

// At most this many values: each is a run of every game.
inline constexpr int kMostSweepValues = 50;

// The field and its values from FIELD=FROM:TO:STEP (FROM to TO inclusive, STEP above 0).
// None, with `error` set, when the text is not such a range.
std::optional<Sweep> parseSweep(const std::string& text, std::string& error);
// The documents of the sweep made from `document` (the --config one or the packaged one);
// false, with `error` set, when the field is not a number field of it.
bool makeSweepDocuments(Sweep& sweep, const std::string& document, std::string& error);
