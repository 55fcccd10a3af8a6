// The short animated pop-up that plays before a skill takes effect (knife, clock, bomb):
// light rays, the skill's icon dissolving, then the effect. The clock is paused while it
// plays; its removal resumes it unless another pop-up is open.
#pragma once
#include <functional>

#include "engine/Behaviour.h"

namespace ch {
class Engine;
class Node;
}  // namespace ch

class SkillWindow : public ch::Behaviour {
  public:
    enum class Kind { Knife, Clock, Boom };

    // Builds a skill window (mask, rays, content with the icon "Clock") under a parent;
    // set with the scene.
    static inline std::function<ch::Node*(ch::Node* parent, Kind kind)> makeTemplate;
    // Makes a window over the screen and plays it; finish runs at its end.
    static void play(ch::Engine& engine, Kind kind, std::function<void()> finish);

    Kind kind = Kind::Clock;
    ch::Node* mask = nullptr;
    ch::Node* rays = nullptr;
    ch::Node* content = nullptr;
    ch::Node* icon = nullptr;  // the child image "Clock" that dissolves
    std::function<void()> finish;

    void start() override;

  private:
    void remove();
    bool removed_ = false;
};
