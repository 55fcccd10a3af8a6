// The board's reading of the configuration: the tuning record and the switches held by
// NetInfoMgr, with the number texts converted at the moment they are used.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct Init;
struct ServerData;
struct NumCreate;
struct linkCreate;

namespace boardcfg {
const Init& init();
const ServerData& server();

int toInt(const std::string& text, int fallback = 0);
double toDecimal(const std::string& text, double fallback = 0);

double interval();  // countdown length in seconds
// The band of the board maximum (bandFor: past the last band the last band holds).
const NumCreate* numBand(int nowMax);
const linkCreate* linkBand(int nowMax);
bool cashCubes();   // apple_pie is "pie"
bool cashHidden();  // apple_pie is "apple"
}  // namespace boardcfg
