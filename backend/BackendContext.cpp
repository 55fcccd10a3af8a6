/*
 * Ties a back-end context to an engine through the engine's instance registry, and copies the
 * back-end fields out of the program settings. The registry holds only a pointer, so the giver
 * keeps ownership.
 */
#include "backend/BackendContext.h"

#include "engine/Engine.h"
#include "storage/Settings.h"

const BackendContext& BackendContext::of(const ch::Engine& engine) {
    // One default shared by all engines without a context: its HTTP client is null, so online() is
    // false.
    static const BackendContext offline;
    const BackendContext* given = engine.instances().get<BackendContext>();
    return given ? *given : offline;
}

void BackendContext::give(ch::Engine& engine, BackendContext* context) {
    engine.instances().set<BackendContext>(context);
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
