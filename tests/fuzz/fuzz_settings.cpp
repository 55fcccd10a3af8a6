// Arbitrary bytes as a settings file: no crash, no hang; settings that read are shown
// without their secrets.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto settings =
        Settings::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!settings) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string shown = settings->describeRedacted();
    if (!settings->ad_service_key.empty() && settings->ad_service_key.size() > 8 &&
        shown.find(settings->ad_service_key) != std::string::npos)
        std::abort();
    return 0;
}
