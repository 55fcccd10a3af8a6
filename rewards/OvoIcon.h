// The payout brand's icon on the withdrawal screen: a light turning behind it, the icon
// rocking now and then.
#pragma once
#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class OvoIcon : public ch::Behaviour {
  public:
    ch::Node* Light = nullptr;
    ch::Node* Ovoicon = nullptr;

    void onEnable() override { IconMove(); }
    void onDisable() override;
    void IconMove();
};
