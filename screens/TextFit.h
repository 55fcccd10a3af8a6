// A number that draws smaller rather than leave its box: the title bar's best, however many
// digits it has, stays clear of the case keys beside it.
#pragma once
#include <string_view>

#include "engine/Behaviour.h"

class TextFit : public ch::Behaviour {
  public:
    // The widest digit of the faces texts are drawn in (the round face and the plain bold
    // face), in font sizes: a bound of a number's width from its count of characters.
    static constexpr float kWidestDigit = 0.7f;

    float fullSize = 0;  // the font size when the number fits (0: the size it was given)

    // Sizes the node's text to its box; setText calls it on every change.
    void fit();
    void start() override { fit(); }
    void update(float) override { fit(); }  // a text set without setText

    // The largest size up to full at which a number of text's length stays within width.
    static float fittedSize(std::string_view text, float width, float full);
};
