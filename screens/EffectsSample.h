// A developer's sample card with one of each decoration (frame loop, highlight sweep, looping
// clip, pulse, spin, country picture, letter spacing, fitted list): `show EffectsSample`.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class EffectsSample : public PopUp {
  public:
    static constexpr const char* kName = "EffectsSample";
    ch::Node* closeButton = nullptr;

    static ch::Node* build(const ScreenContext& context);
    void openDefault() override { open(); }

  protected:
    void bind() override;
};
