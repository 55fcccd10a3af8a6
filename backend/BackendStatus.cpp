#include "backend/BackendStatus.h"

#include <nlohmann/json.hpp>

#include "backend/BackendContext.h"
#include "backend/NetInfoMgr.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

bool backendReady() {
    return NetInfoMgr::instance() && NetInfoMgr::instance()->ready;
}

std::string backendStatusLine() {
    const NetInfoMgr* mgr = NetInfoMgr::instance();
    const std::string serverId = SaveDataManger::GetString(ConstConfig::LocalServerId);
    const ch::HttpClient* http = BackendContext::current().http;
    nlohmann::ordered_json j;
    j["ready"] = mgr && mgr->ready;
    j["configSource"] = mgr ? mgr->configSource : "none";
    j["registered"] = !serverId.empty();
    j["serverId"] = serverId;
    j["requests"] = http ? http->inFlight() : 0;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
