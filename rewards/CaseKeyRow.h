// The case keys on the game screen's title bar: a case and three keys, held or still to earn;
// full, it pulses, and a tap opens the case screen.
#pragma once
#include <cstdint>

#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class CaseKeyRow : public ch::Behaviour {
  public:
    // Set with the scene.
    ch::Node* keys[3] = {nullptr, nullptr, nullptr};
    ch::Node* caseImage = nullptr;

    // Builds the row (and its behaviour) under the title bar.
    static CaseKeyRow* build(ch::Node* titleBar);

    void start() override;
    void onEnable() override;
    void onDestroy() override;

  private:
    void show(int keyCount, bool gained);
    uint64_t listener_ = 0;
    int shown_ = -1;
};
