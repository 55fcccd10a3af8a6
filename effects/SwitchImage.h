// Shows one of two pictures by the player's country: us_image where cash is paid through
// PayPal, id_image elsewhere.
#pragma once
#include <string>

#include "engine/Behaviour.h"

class SwitchImage : public ch::Behaviour {
  public:
    std::string us_image;
    std::string id_image;

    void start() override;
};
