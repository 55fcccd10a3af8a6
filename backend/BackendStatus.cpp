/*
 * Reports the back end's state from the network manager, the saved server id and the HTTP client,
 * changing none of them. Before the manager exists it reads as not ready, with source "none".
 */
#include "backend/BackendStatus.h"

#include <nlohmann/json.hpp>

#include "backend/BackendContext.h"
#include "backend/NetInfoMgr.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

bool backendReady(const ch::Engine& engine) {
    const NetInfoMgr* mgr = NetInfoMgr::instance(engine);
    return mgr && mgr->ready;
}

std::string backendStatusLine(const ch::Engine& engine) {
    const NetInfoMgr* mgr = NetInfoMgr::instance(engine);
    const std::string serverId = SaveDataManger::of(engine).GetString(ConstConfig::LocalServerId);
    const ch::HttpClient* http = BackendContext::of(engine).http;
    nlohmann::ordered_json j;
    j["ready"] = mgr && mgr->ready;
    j["configSource"] = mgr ? mgr->configSource : "none";
    j["registered"] = !serverId.empty();
    j["serverId"] = serverId;
    j["requests"] = http ? http->inFlight() : 0;
    // Indent -1 keeps the output on one line, and `replace` substitutes invalid UTF-8 in a text
    // such as the server id, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
