/*
 * Hands each event to the engine's service object, looked up afresh on every call instead of being
 * kept as a pointer. When the lookup gives nothing, the event is dropped and the caller is not
 * told.
 */
#include "app/scene/ServiceOutlets.h"

#include "backend/AttributionManager.h"
#include "backend/PostEventScript.h"

void ServiceOutlets::PostEvent(EVENT_ID event_id, const std::vector<std::string>& values) {
    if (AttributionManager* a = AttributionManager::GetInstance(engine_))
        a->PostEvent(event_id, values);
}

void ServiceOutlets::SendEvent(int event_id, std::optional<std::string> p1,
                               std::optional<std::string> p2, std::optional<std::string> p3) {
    if (PostEventScript* p = PostEventScript::GetInstance(engine_))
        p->SendEvent(event_id, std::move(p1), std::move(p2), std::move(p3));
}

void ServiceOutlets::sendGameProgress(const std::vector<std::string>& values) {
    if (PostEventScript* p = PostEventScript::GetInstance(engine_)) p->sendGameProgress(values);
}
