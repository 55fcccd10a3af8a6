// The fields of a configuration document as a designer names them (Init.interval,
// ServerData.inter_freq, Init.numCreate[1].p): listed for the tuning table, set for a sweep,
// and compared as the game reads them.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ConfigField {
    std::string path;   // Init.interval, Init.numCreate[0], ServerData.ad_limit
    std::string value;  // as text; the elements of a list of numbers joined by " / "
    bool read = true;   // false: the game carries or ignores the field but never uses it
};

// Every field of the document in its order, the records inside `init` and `init_us` opened;
// a list of records gives one row per record. Empty when the text is no JSON document.
std::vector<ConfigField> configFields(const std::string& document);

// The document with the number at `path` (Init.interval, Init.numCreate[0].p or
// Init.numCreate.0.p, ServerData.inter_freq) set to `value`, written as the field was (quoted
// text stays quoted text). None, with `error` set, when there is no such number field.
std::optional<std::string> withField(const std::string& document, const std::string& path,
                                     double value, std::string& error);

// True when both documents read, differ as text, and give the game the same configuration:
// they differ only in fields the game never reads.
bool differOnlyInUnreadFields(const std::string& a, const std::string& b);

// A number as a document holds it: 8, 0.45, 12.5 (no exponent for designers' values).
std::string fieldNumber(double value);
