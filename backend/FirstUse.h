// Scene objects that register themselves in awake but are made here when the game did not
// make one: a node named after the class under the host engine's root.
#pragma once
#include "engine/Engine.h"
#include "engine/Node.h"
#include "storage/MonoSingleton.h"

template <class T>
T* makeOnFirstUse(T*& instance, const char* name) {
    if (instance) return instance;
    ch::Engine* engine = MonoSingletonHost::engine();
    if (!engine) return nullptr;
    engine->root().addChild(name)->addBehaviour<T>();
    return instance;
}
