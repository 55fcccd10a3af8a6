/*
 * Works out a scale factor from what the X server reports. x11Density tries the resource text
 * first through densityFromResources and measures the screen only when that gives nothing.
 */
#include "platform/sdl/DisplayDensity.h"

#include <cstdlib>
#include <string>

#if defined(CH_HAVE_X11) && !defined(__EMSCRIPTEN__)
#include <X11/Xlib.h>
#endif

namespace ch {

std::optional<float> densityFromResources(std::string_view resources) {
    constexpr std::string_view kKey = "Xft.dpi:";
    for (size_t at = 0; at < resources.size();) {
        size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        const std::string_view line = resources.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, kKey.size()) != kKey) continue;
        const std::string value(line.substr(kKey.size()));
        char* rest = nullptr;
        const float dpi = std::strtof(value.c_str(), &rest);
        // The first matching line decides, even when its value is unusable: no digits, or outside
        // 24 to 960. 144 gives 1.5.
        if (rest == value.c_str() || dpi < 24 || dpi > 960) return std::nullopt;
        return dpi / 96.0f;
    }
    return std::nullopt;
}

std::optional<float> x11Density() {
#if defined(CH_HAVE_X11) && !defined(__EMSCRIPTEN__)
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    std::optional<float> density;
    if (const char* resources = XResourceManagerString(display))
        density = densityFromResources(resources);
    const int screen = DefaultScreen(display);
    const int mm = DisplayHeightMM(display, screen);
    // A height of 0 mm means the size is unknown. 2160 pixels over 286 mm are about 192 dots an
    // inch, so 2.0.
    if (!density && mm > 0) density = DisplayHeight(display, screen) * 25.4f / mm / 96.0f;
    XCloseDisplay(display);
    return density;
#else
    return std::nullopt;
#endif
}

}  // namespace ch
