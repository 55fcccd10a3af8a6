// The configuration's tuning as every part of the game reads it: the records NetInfoMgr holds
// in this engine, with each number text converted at the moment it is used and the value the
// reader falls back to when the text is not a number.
#pragma once
#include <string>

namespace ch {
class Engine;
}
struct Init;
struct ServerData;
struct NumCreate;
struct linkCreate;

namespace tuning {
const Init& init(const ch::Engine& engine);
const ServerData& server(const ch::Engine& engine);

int toInt(const std::string& text, int fallback = 0);
double toDecimal(const std::string& text, double fallback = 0);
// A field of the tuning record read as a number: `tuning::intOf(e, &Init::revive_price)`.
int intOf(const ch::Engine& engine, std::string Init::*field, int fallback = 0);
double decimalOf(const ch::Engine& engine, std::string Init::*field, double fallback = 0);

double interval(const ch::Engine& engine);  // countdown length in seconds
// The band of the board maximum (past the last band the last band holds).
const NumCreate* numBand(const ch::Engine& engine, int nowMax);
const linkCreate* linkBand(const ch::Engine& engine, int nowMax);
bool cashCubes(const ch::Engine& engine);   // apple_pie is "pie"
bool cashHidden(const ch::Engine& engine);  // apple_pie is "apple"
}  // namespace tuning
