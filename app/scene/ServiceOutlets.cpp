#include "app/scene/ServiceOutlets.h"

#include <charconv>
#include <optional>

#include "backend/AttributionManager.h"
#include "backend/PostEventScript.h"
#include "engine/Log.h"

namespace {

std::optional<EVENT_ID> kindByName(const std::string& name) {
    for (EVENT_ID id : {EVENT_ID::guide_step, EVENT_ID::money_change, EVENT_ID::set_player_id,
                        EVENT_ID::stage_end, EVENT_ID::stage_start, EVENT_ID::ad, EVENT_ID::open})
        if (name == AttributionManager::kindName(id)) return id;
    return std::nullopt;
}

std::optional<int> eventCode(const std::string& code) {
    int value = 0;
    const char* end = code.data() + code.size();
    auto [ptr, ec] = std::from_chars(code.data(), end, value);
    if (ec != std::errc() || ptr != end || code.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> param(const std::vector<std::string>& params, size_t i) {
    if (i < params.size()) return params[i];
    return std::nullopt;
}

}  // namespace

void ServiceOutlets::PostEvent(const std::string& eventId, const std::vector<std::string>& values) {
    recorder_->PostEvent(eventId, values);
    const std::optional<EVENT_ID> kind = kindByName(eventId);
    if (!kind) {
        ch::Log::write("attribution event of unknown kind not sent: " + eventId);
        return;
    }
    if (AttributionManager* a = AttributionManager::GetOrMake()) a->PostEvent(*kind, values);
}

void ServiceOutlets::SendEvent(const std::string& code, const std::vector<std::string>& params) {
    recorder_->SendEvent(code, params);
    const std::optional<int> id = eventCode(code);
    if (!id) {
        ch::Log::write("event with a code that is not a number not sent: " + code);
        return;
    }
    if (params.size() > 3) ch::Log::write("event " + code + ": values after the third dropped");
    if (PostEventScript* p = PostEventScript::GetOrMake())
        p->SendEvent(*id, param(params, 0), param(params, 1), param(params, 2));
}

void ServiceOutlets::sendGameProgress(const std::vector<std::string>& values) {
    recorder_->sendGameProgress(values);
    if (PostEventScript* p = PostEventScript::GetOrMake()) p->sendGameProgress(values);
}
