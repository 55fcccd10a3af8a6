#include "platform/web/WebDevice.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "engine/Log.h"

// clang-format off
EM_JS(char*, ch_browser_language, (), {
    const language = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    return allocateUTF8(language);
});

// Store pages open in a new tab; mailto: links go to the mail program the browser knows.
EM_JS(int, ch_open_url, (const char* url), {
    const text = UTF8ToString(url);
    const lower = text.toLowerCase();
    const mail = lower.startsWith("mailto:");
    if (!mail && !lower.startsWith("https://") && !lower.startsWith("http://")) return 0;
    if (mail) {
        window.location.href = text;
        return 1;
    }
    // With noopener the browser gives no handle back, so there is nothing more to check.
    window.open(text, "_blank", "noopener");
    return 1;
});

EM_JS(void, ch_vibrate, (), {
    if (navigator.vibrate) navigator.vibrate(10);
});
// clang-format on

namespace ch {

DeviceFacts webDeviceFacts(std::string appVersion) {
    DeviceFacts facts;
    facts.platform = "other";
    facts.appVersion = std::move(appVersion);
    char* raw = ch_browser_language();
    std::string locale = raw ? raw : "";
    std::free(raw);
    for (char& c : locale)
        if (c == '-') c = '_';
    localeFacts(locale, facts.systemLanguage, facts.country);
    return facts;
}

bool openUrl(const std::string& url) {
    if (url.empty()) return false;
    if (!ch_open_url(url.c_str())) {
        Log::write("open URL: only http, https and mailto links are opened");
        return false;
    }
    return true;
}

void hapticSelection() {
    ch_vibrate();
}

}  // namespace ch
