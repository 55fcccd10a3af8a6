#include "backend/BackendContext.h"

#include "storage/Settings.h"

namespace {

BackendContext*& currentContext() {
    static BackendContext* context = nullptr;
    return context;
}

}  // namespace

void BackendContext::set(BackendContext* context) {
    currentContext() = context;
}

BackendContext& BackendContext::current() {
    static BackendContext fallback;
    return currentContext() ? *currentContext() : fallback;
}

BackendSettings backendSettingsFrom(const Settings& settings) {
    BackendSettings b;
    b.backendUrl = settings.backend_url;
    b.gameCode = settings.game_code;
    b.channel = settings.channel;
    b.packageName = settings.package_name;
    b.attributionTokens = settings.attribution_tokens;
    b.paypalCountry = settings.paypal_country;
    b.country = settings.country;
    return b;
}
