/*
 * Gives game code read access to an engine's tuning and switches, converting number texts on each
 * call instead of keeping the numbers. The field readers fetch the record, convert one text and
 * use the caller's fallback when it does not parse; band lookups and cash switches pass their
 * question on to the records.
 */
#include "backend/Tuning.h"

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"

namespace tuning {
const Init& init(const ch::Engine& engine) {
    return tuningOf(engine);
}

const ServerData& server(const ch::Engine& engine) {
    return switchesOf(engine);
}

int toInt(const std::string& text, int fallback) {
    return parseConfigInt(text).value_or(fallback);
}

double toDecimal(const std::string& text, double fallback) {
    return parseConfigDecimal(text).value_or(fallback);
}

int intOf(const ch::Engine& engine, std::string Init::*field, int fallback) {
    return toInt(init(engine).*field, fallback);
}

double decimalOf(const ch::Engine& engine, std::string Init::*field, double fallback) {
    return toDecimal(init(engine).*field, fallback);
}

double interval(const ch::Engine& engine) {
    // A countdown needs a length; a document without a readable one plays with 10 seconds.
    double v = toDecimal(init(engine).interval, 10);
    // The fallback above covers only unreadable text; "0" or "-3" parses, so it is replaced by 10
    // here.
    return v > 0 ? v : 10;
}

const NumCreate* numBand(const ch::Engine& engine, int nowMax) {
    return bandFor(init(engine).numCreate, nowMax);
}

const linkCreate* linkBand(const ch::Engine& engine, int nowMax) {
    return bandFor(init(engine).linkCreate, nowMax);
}

bool cashCubes(const ch::Engine& engine) {
    return server(engine).cashCubes();
}
bool cashHidden(const ch::Engine& engine) {
    return server(engine).cashHidden();
}
}  // namespace tuning
