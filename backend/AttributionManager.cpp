/*
 * Builds an attribution event from a kind and a list of values, and hands it to the context's
 * service. The tokens are read from the settings once, when the manager awakes, so that must come
 * before the first post for events to carry them. Each post then looks up its token by kind and
 * pairs the values with that kind's parameter names by position.
 */
#include "backend/AttributionManager.h"

#include <fmt/format.h>

#include "backend/BackendContext.h"
#include "engine/Log.h"

namespace {

constexpr EVENT_ID kAllKinds[] = {
    EVENT_ID::guide_step,  EVENT_ID::money_change, EVENT_ID::set_player_id, EVENT_ID::stage_end,
    EVENT_ID::stage_start, EVENT_ID::ad,           EVENT_ID::open};

// Parameter names by kind, in the order they are added.
std::vector<const char*> parameterNames(EVENT_ID id) {
    // Position is the contract with callers: for `ad`, the values {"7", "reward"} become id=7 and
    // type=reward. Reordering a list here relabels what existing callers send.
    switch (id) {
        case EVENT_ID::guide_step:
            return {"id", "name"};
        case EVENT_ID::money_change:
            return {"id", "value", "type", "new_value", "stage_id"};
        case EVENT_ID::set_player_id:
            return {"player_id"};
        case EVENT_ID::stage_end:
            return {"id", "next_stage_id", "time", "result", "power_ok"};
        case EVENT_ID::stage_start:
            return {"id"};
        case EVENT_ID::ad:
            return {"id", "type"};
        case EVENT_ID::open:
            return {};
    }
    return {};
}

}  // namespace

// These strings are also the keys looked up in the settings' token map, so changing one loses the
// configured token for that kind.
const char* AttributionManager::kindName(EVENT_ID id) {
    switch (id) {
        case EVENT_ID::guide_step:
            return "guide_step";
        case EVENT_ID::money_change:
            return "money_change";
        case EVENT_ID::set_player_id:
            return "set_player_id";
        case EVENT_ID::stage_end:
            return "stage_end";
        case EVENT_ID::stage_start:
            return "stage_start";
        case EVENT_ID::ad:
            return "ad";
        case EVENT_ID::open:
            return "open";
    }
    return "";
}

void AttributionManager::awake() {
    MonoSingleton::awake();
    const auto& tokens = BackendContext::of(engine()).settings.attributionTokens;
    for (EVENT_ID kind : kAllKinds) {
        auto it = tokens.find(kindName(kind));
        // A kind without a configured token gets no entry; its events are still sent, with an
        // empty token. The one configured token fills both platform fields.
        if (it != tokens.end()) eventTokenList.push_back({kind, it->second, it->second});
    }
}

void AttributionManager::onDestroy() {
    MonoSingleton::onDestroy();
}

void AttributionManager::PostEvent(EVENT_ID event_id, const std::vector<std::string>& valueList) {
    ch::AttributionEvent event;
    event.kind = kindName(event_id);
    for (const EventToken& t : eventTokenList) {
        if (t.event_id == event_id) {
            event.token = t.token_Android;
            break;
        }
    }
    const auto names = parameterNames(event_id);
    if (valueList.size() < names.size())
        ch::Log::write(fmt::format("attribution event {}: {} of {} values given", event.kind,
                                   valueList.size(), names.size()));
    // The names drive the loop, so values beyond the last name are dropped without a log line.
    for (size_t i = 0; i < names.size(); ++i) {
        std::string value = i < valueList.size() ? valueList[i] : std::string();
        // The step number is sent as a Chinese ordinal: "3" becomes "第3步".
        if (event_id == EVENT_ID::guide_step && i == 0) value = "第" + value + "步";
        event.params.emplace_back(names[i], std::move(value));
    }
    // Without a service the finished event is simply dropped.
    if (ch::AttributionService* service = BackendContext::of(engine()).attribution)
        service->track(event);
}
