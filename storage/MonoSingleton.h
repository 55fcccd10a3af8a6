// Base of the services that create themselves on first use: GetInstance() makes a node named
// after T under the host engine's root and attaches a new T. Any T that awakes becomes the
// instance (a newer one replaces an older); destroying the current one clears it, and the
// next GetInstance() makes a fresh one. A T that overrides awake / onDestroy must call these.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

// The engine that self-made singletons live in. The game object sets it and clears it when
// its engine goes; changing it forgets every instance of the old engine.
class MonoSingletonHost {
  public:
    static void setEngine(ch::Engine* engine);
    static ch::Engine* engine();
    // Called by each MonoSingleton<T> to be told when the host changes.
    static void onHostChange(std::function<void()> forget);
};

// "NetInfoMgr" for NetInfoMgr: the type's name as the compiler spells it, namespaces dropped.
template <class T>
std::string singletonTypeName() {
    std::string_view f = __PRETTY_FUNCTION__;
    const std::string_view marker = "T = ";
    size_t at = f.find(marker);
    if (at == std::string_view::npos) return "Singleton";
    f.remove_prefix(at + marker.size());
    f = f.substr(0, f.find_first_of(";]"));
    size_t colon = f.rfind("::");
    if (colon != std::string_view::npos) f.remove_prefix(colon + 2);
    return std::string(f);
}

template <class T>
class MonoSingleton : public ch::Behaviour {
  public:
    static T* GetInstance() {
        if (instance_) return instance_;
        ch::Engine* engine = MonoSingletonHost::engine();
        if (!engine) {
            ch::Log::write("MonoSingleton: no host engine for " + singletonTypeName<T>());
            return nullptr;
        }
        ch::Node* node = engine->root().addChild(singletonTypeName<T>());
        node->addBehaviour<T>();  // its awake makes it the instance
        return instance_;
    }
    static T* instance() { return instance_; }

    void awake() override {
        static bool watching = false;
        if (!watching) {
            watching = true;
            MonoSingletonHost::onHostChange([] { instance_ = nullptr; });
        }
        instance_ = static_cast<T*>(this);
    }
    void onDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }

  private:
    static inline T* instance_ = nullptr;
};
