#include "board/BoardConfig.h"

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"

namespace boardcfg {
namespace {
const NetInfoMgr* mgr() {
    return NetInfoMgr::GetInstance();
}
}  // namespace

const Init& init() {
    static const Init empty{};
    const NetInfoMgr* m = mgr();
    return m ? m->InitData : empty;
}

const ServerData& server() {
    static const ServerData empty{};
    const NetInfoMgr* m = mgr();
    return m ? m->NetServerData : empty;
}

int toInt(const std::string& text, int fallback) {
    return parseConfigInt(text).value_or(fallback);
}

double toDecimal(const std::string& text, double fallback) {
    return parseConfigDecimal(text).value_or(fallback);
}

double interval() {
    // A countdown needs a length; a document without a readable one plays with 10 seconds.
    double v = toDecimal(init().interval, 10);
    return v > 0 ? v : 10;
}

const NumCreate* numBand(int nowMax) {
    return bandFor(init().numCreate, nowMax);
}

const linkCreate* linkBand(int nowMax) {
    return bandFor(init().linkCreate, nowMax);
}

bool cashCubes() {
    return server().apple_pie == "pie";
}
bool cashHidden() {
    return server().apple_pie == "apple";
}
}  // namespace boardcfg
