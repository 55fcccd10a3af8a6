// What the back-end code needs from the device: facts (platform, language, version) and the
// host bridge that answers the device-id calls on Android.
#pragma once
#include <string>

namespace ch {

struct DeviceFacts {
    std::string platform = "other";  // "android", "ios" or "other"
    std::string systemLanguage;      // English name, as the platform names it ("Chinese")
    std::string country;             // country code from the locale ("CN"); may be empty
    std::string appVersion = "1.0.0";
};

// Calls a method of the host's current activity; the host answers later through
// NetInfoMgr::gaidAction / aidAction on the main thread.
class HostBridge {
  public:
    virtual ~HostBridge() = default;
    virtual void callActivity(const std::string& method) = 0;
};

}  // namespace ch
