// Device facts and services on the desktop: platform "other", the system language by its
// English name and the country from the locale, the application version, and opening a URL
// with xdg-open (the URL is one argument; no shell is involved).
#pragma once
#include <string>
#include <string_view>

#include "backend/DeviceServices.h"
#include "engine/Haptics.h"

namespace ch {

// From the locale variables (LC_ALL, LC_MESSAGES, LANG, in that order of precedence).
DeviceFacts desktopDeviceFacts(std::string appVersion);
// "zh_CN.UTF-8" -> language "Chinese", country "CN"; unknown languages give "Unknown".
void localeFacts(std::string_view locale, std::string& language, std::string& country);

// Starts the opener without waiting for it; false when it could not be started.
bool openUrl(const std::string& url);

// The light selection tap: logged on the desktop.
void hapticSelection();

// The game's haptics on the desktop: each tap is a log line.
class DesktopHaptics : public Haptics {
  public:
    void selection() override { hapticSelection(); }
};

}  // namespace ch
