// The language and country of a locale name, shared by the desktop and the browser.
#include "platform/device/DesktopDevice.h"

namespace ch {

namespace {

// ISO 639-1 codes and the English language names the game's resources are named by.
const std::pair<const char*, const char*> kLanguages[] = {
    {"en", "English"},    {"zh", "Chinese"},    {"ja", "Japanese"},  {"ko", "Korean"},
    {"fr", "French"},     {"de", "German"},     {"es", "Spanish"},   {"pt", "Portuguese"},
    {"it", "Italian"},    {"ru", "Russian"},    {"ar", "Arabic"},    {"nl", "Dutch"},
    {"sv", "Swedish"},    {"pl", "Polish"},     {"tr", "Turkish"},   {"th", "Thai"},
    {"vi", "Vietnamese"}, {"id", "Indonesian"}, {"uk", "Ukrainian"}, {"cs", "Czech"},
    {"da", "Danish"},     {"fi", "Finnish"},    {"el", "Greek"},     {"he", "Hebrew"},
    {"hu", "Hungarian"},  {"nb", "Norwegian"},  {"no", "Norwegian"}, {"ro", "Romanian"},
};

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void localeFacts(std::string_view locale, std::string& language, std::string& country) {
    language = "Unknown";
    country.clear();
    size_t end = locale.find_first_of("_.@-");
    std::string_view lang = locale.substr(0, end);
    for (const auto& [code, name] : kLanguages)
        if (lang == code) language = name;
    if (end != std::string_view::npos && locale[end] == '_' && end + 3 <= locale.size() &&
        isAlpha(locale[end + 1]) && isAlpha(locale[end + 2]) &&
        (end + 3 == locale.size() || !isAlpha(locale[end + 3])))
        country = std::string(locale.substr(end + 1, 2));
}

}  // namespace ch
