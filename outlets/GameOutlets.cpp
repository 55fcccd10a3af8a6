/*
 * Keeps one set of outlets per engine, stored by pointer in the engine's instances.
 */
#include "outlets/GameOutlets.h"

#include "engine/Engine.h"

const GameOutlets& GameOutlets::of(const ch::Engine& engine) {
    return *engine.instances().get<GameOutlets>();
}

void GameOutlets::give(ch::Engine& engine, GameOutlets* outlets) {
    engine.instances().set<GameOutlets>(outlets);
}
