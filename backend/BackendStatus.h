// The back end's state as the script runner shows it (`net`) and the start gate it waits on
// (`wait-ready`, `start`).
#pragma once
#include <string>

namespace ch {
class Engine;
}

// One JSON line: {"ready":..,"configSource":..,"registered":..,"serverId":..,"requests":..}.
std::string backendStatusLine(const ch::Engine& engine);
// NetInfoMgr has applied a configuration.
bool backendReady(const ch::Engine& engine);
