/*
 * Holds one engine pointer for the whole process and the callbacks that run when setEngine is
 * given a different one.
 */
#include "storage/MonoSingleton.h"

#include <vector>

namespace {

ch::Engine* g_host = nullptr;

std::vector<std::function<void()>>& forgetters() {
    static std::vector<std::function<void()>> list;
    return list;
}

}  // namespace

void MonoSingletonHost::setEngine(ch::Engine* engine) {
    if (engine == g_host) return;
    g_host = engine;
    // The new engine is already in place here, so a callback that calls engine() gets the new one.
    for (auto& forget : forgetters()) forget();
}

ch::Engine* MonoSingletonHost::engine() {
    return g_host;
}

void MonoSingletonHost::onHostChange(std::function<void()> forget) {
    forgetters().push_back(std::move(forget));
}
