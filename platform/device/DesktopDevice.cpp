#include "platform/device/DesktopDevice.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>
#include <utility>

#include "engine/Log.h"

extern char** environ;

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

DeviceFacts desktopDeviceFacts(std::string appVersion) {
    DeviceFacts facts;
    facts.platform = "other";
    facts.appVersion = std::move(appVersion);
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    localeFacts(locale ? locale : "", facts.systemLanguage, facts.country);
    return facts;
}

bool openUrl(const std::string& url) {
    if (url.empty()) return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::write("open URL: xdg-open could not be started");
        return false;
    }
    // Reap the opener when it ends, without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

void hapticSelection() {
    Log::write("haptic: selection");
}

}  // namespace ch
