// "The one instance of T": a manager registers itself with its engine when it is created and
// leaves when it is destroyed; others reach it as T::instance(engine). The slots belong to
// one engine, so two games in one process never see each other's objects. A newer T takes
// the place of an older one. A T that overrides awake / onDestroy must call these.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace ch {

// The name of a type, written out where the type declares its base:
// class SoundManager : public OneInstance<SoundManager, "SoundManager">.
template <size_t N>
struct TypeName {
    constexpr TypeName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view view() const { return {chars, N - 1}; }
    char chars[N];
};

template <class T, TypeName Name>
class OneInstance : public Behaviour {
  public:
    static constexpr std::string_view kTypeName = Name.view();

    // The engine's T, or nullptr when it has none.
    static T* instance(const Engine& engine) { return engine.instances().get<T>(); }

    void awake() override { engine().instances().template set<T>(static_cast<T*>(this)); }
    void onDestroy() override { engine().instances().template clear<T>(static_cast<T*>(this)); }
};

}  // namespace ch
