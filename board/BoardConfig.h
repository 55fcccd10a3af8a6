// The board's reading of the configuration: the tuning record and the switches held by
// NetInfoMgr, with the number texts converted at the moment they are used.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ch {
class Engine;
}
struct Init;
struct ServerData;
struct NumCreate;
struct linkCreate;

namespace boardcfg {
// Each reads the configuration NetInfoMgr holds in this engine.
const Init& init(const ch::Engine& engine);
const ServerData& server(const ch::Engine& engine);

int toInt(const std::string& text, int fallback = 0);
double toDecimal(const std::string& text, double fallback = 0);

double interval(const ch::Engine& engine);  // countdown length in seconds
// The band of the board maximum (bandFor: past the last band the last band holds).
const NumCreate* numBand(const ch::Engine& engine, int nowMax);
const linkCreate* linkBand(const ch::Engine& engine, int nowMax);
bool cashCubes(const ch::Engine& engine);   // apple_pie is "pie"
bool cashHidden(const ch::Engine& engine);  // apple_pie is "apple"
}  // namespace boardcfg
