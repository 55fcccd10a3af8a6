// Letter spacing on a node's text: every character of a line moves _textSpacing further
// right than the one before, the line keeping its alignment.
#pragma once
#include "engine/Behaviour.h"

namespace ch {
struct TextMesh;
}

class TextSpacing : public ch::Behaviour {
  public:
    float _textSpacing = 1;

    // The renderer spaces the text while this is active.
    void onEnable() override;
    void onDisable() override;
    // Spaces a rebuilt mesh of the node's text; false (and logged) without a text part.
    bool ModifyMesh(ch::TextMesh& mesh);
};
