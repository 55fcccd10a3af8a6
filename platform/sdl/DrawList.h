// The drawing order of a scene: every sprite of an active node, sorted by sorting layer
// (the engine's list; unknown layers draw first) and order, ties kept in tree order.
// Interface images and texts follow in tree order, above every sprite. No SDL here, so the
// order can be tested headless.
#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/TextAlign.h"

namespace ch {

class Node;

struct DrawItem {
    enum class Kind { Sprite, Image, Text };
    Kind kind = Kind::Sprite;
    const Node* node = nullptr;
    std::string picture;  // texture name (sprites, images) or the text itself
    Color color;
    Vec2 center;         // world units
    Vec2 size;           // world units, scale applied
    float rotation = 0;  // degrees, counter-clockwise
    float fontSize = 0;  // world units (texts)
    int layerIndex = 0;
    int order = 0;
    float grey = 0;    // 0 plain .. 1 fully grey ("_Gary")
    float clip = 0;    // 0 whole .. 1 dissolved away ("_Clip")
    float fill = 1;    // images: the part drawn, from the left
    float shine = -1;  // images: a highlight band at -0.3 (left) .. 0.3 (right), -1 none
    TextAlign align = TextAlign::Center;  // texts: lines against the box's edge or centred
    bool light = false;                   // a highlight band is swept across ("_LightOffset")
    float lightOffset = 0;                // the band's centre across the picture, 0 left .. 1 right
    float letterSpacing = 0;  // texts: world units after each character; 0 draws lines whole
    bool caret = false;       // texts: a focused input field's caret after the text
    // images: a darkening mask with a hole ("_Center" with "_SliderX"/"_SliderY" or "_Slider")
    enum class Hole { None, Rect, Round };
    Hole hole = Hole::None;
    Vec2 holeCenter;  // world units
    Vec2 holeHalf;    // world units: half width and height, or the radius twice

    // Every field counts: two frames with equal lists look the same (see RedrawTracker).
    bool operator==(const DrawItem&) const = default;
};

// Interface parts are sized in canvas units; the canvas node's scale turns them into world
// units, so every item here is in world units.
std::vector<DrawItem> collectDrawList(const Node& root, const std::vector<std::string>& layers);

}  // namespace ch
