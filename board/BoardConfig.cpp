/*
 * Looks up the tuning record and the switches in one engine's NetInfoMgr and turns their texts
 * into numbers, bands and flags; nothing is cached, so each call sees what NetInfoMgr holds at
 * that moment.
 */
#include "board/BoardConfig.h"

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"

namespace boardcfg {
namespace {
const NetInfoMgr* mgr(const ch::Engine& engine) {
    return NetInfoMgr::instance(engine);
}
}  // namespace

const Init& init(const ch::Engine& engine) {
    // Static, because the caller receives a reference that must stay valid after the call when
    // there is no NetInfoMgr.
    static const Init empty{};
    const NetInfoMgr* m = mgr(engine);
    return m ? m->InitData : empty;
}

const ServerData& server(const ch::Engine& engine) {
    static const ServerData empty{};
    const NetInfoMgr* m = mgr(engine);
    return m ? m->NetServerData : empty;
}

int toInt(const std::string& text, int fallback) {
    return parseConfigInt(text).value_or(fallback);
}

double toDecimal(const std::string& text, double fallback) {
    return parseConfigDecimal(text).value_or(fallback);
}

double interval(const ch::Engine& engine) {
    // A countdown needs a length; a document without a readable one plays with 10 seconds.
    double v = toDecimal(init(engine).interval, 10);
    // A text that reads as 0 or -3 also becomes 10; the fallback above covers unreadable text.
    return v > 0 ? v : 10;
}

const NumCreate* numBand(const ch::Engine& engine, int nowMax) {
    return bandFor(init(engine).numCreate, nowMax);
}

const linkCreate* linkBand(const ch::Engine& engine, int nowMax) {
    return bandFor(init(engine).linkCreate, nowMax);
}

bool cashCubes(const ch::Engine& engine) {
    return server(engine).apple_pie == "pie";
}
bool cashHidden(const ch::Engine& engine) {
    return server(engine).apple_pie == "apple";
}
}  // namespace boardcfg
