/*
 * Flattens a node tree into draw items in one depth-first walk. A live node can add a sprite, an
 * image and a text; sprites and interface parts are gathered in separate lists, so that only the
 * sprites are sorted and the interface keeps its tree order. Material parameters are looked up by
 * name during the walk and become plain fields of the item, while positions, sizes and rotations
 * are resolved to world values.
 */
#include "platform/sdl/DrawList.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Engine.h"
#include "engine/Node.h"

namespace ch {

namespace {

int layerIndexOf(const std::vector<std::string>& layers, const std::string& name) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

// The sweeping highlight's place across the picture, when its material has one.
void lightOf(const std::map<std::string, float>& params, DrawItem& item) {
    // A picture with "_LightPower" has the completion shine instead (see below).
    if (params.count("_LightPower")) return;
    if (auto it = params.find("_LightOffset"); it != params.end()) {
        item.light = true;
        item.lightOffset = it->second;
    }
}

// A spotlight mask: its hole is given in the parent's coordinates (the interface root's).
void holeOf(const Node& node, const ImagePart& im, DrawItem& item) {
    // Without a centre or a parent to measure it from, the item keeps Hole::None.
    const auto center = im.vectorParams.find("_Center");
    const Node* parent = node.parent();
    if (center == im.vectorParams.end() || !parent) return;
    const auto& f = im.floatParams;
    const auto x = f.find("_SliderX"), y = f.find("_SliderY"), r = f.find("_Slider");
    Vec2 half;
    // Both side sliders together win over "_Slider", so a material carrying all three gets the
    // rectangular hole.
    if (x != f.end() && y != f.end()) {
        item.hole = DrawItem::Hole::Rect;
        half = {x->second, y->second};
    } else if (r != f.end()) {
        item.hole = DrawItem::Hole::Round;
        half = {r->second, r->second};
    } else {
        return;
    }
    const Vec3 scale = parent->lossyScale();
    item.holeCenter = parent->transformPoint({center->second.x, center->second.y, 0}).xy();
    // A slider below zero closes the hole instead of turning it inside out, and the absolute scale
    // keeps a mirrored parent from making it negative. A slider of 100 under a scale of 0.01 gives
    // a half size of 1 world unit.
    item.holeHalf = {std::max(0.0f, half.x) * std::fabs(scale.x),
                     std::max(0.0f, half.y) * std::fabs(scale.y)};
}

// Multiplies the alpha of the node's own group and of the groups above it: 0.5 inside 0.5 leaves
// 0.25.
float groupAlpha(const Node& node) {
    float alpha = 1;
    for (const Node* n = &node; n; n = n->parent()) {
        if (auto* group = const_cast<Node*>(n)->canvasGroup()) alpha *= group->alpha;
    }
    return alpha;
}

// Gathers the items of one collectDrawList call. It holds the layer list by reference, so it must
// not outlive that list.
struct Walker {
    const std::vector<std::string>& layers;
    std::vector<DrawItem> sprites, interface;

    void visit(const Node& constNode) {
        // Returning here also skips the children, so one inactive or destroyed node hides its
        // whole subtree.
        if (!constNode.activeSelf() || constNode.destroyed()) return;
        Node& node = const_cast<Node&>(constNode);  // the part getters are not const
        const Vec3 scale = node.lossyScale();
        const Vec2 center = node.worldPosition().xy();
        const float rotation = node.worldRotation();
        if (const SpritePart* s = node.sprite()) {
            DrawItem item;
            item.kind = DrawItem::Kind::Sprite;
            item.node = &node;
            item.picture = s->picture;
            item.color = s->color;
            item.center = center;
            item.size = {s->size.x * scale.x, s->size.y * scale.y};
            item.rotation = rotation;
            item.layerIndex = layerIndexOf(layers, s->sortingLayer);
            item.order = s->sortingOrder;
            // Grey runs from -1 (none) to 1 and the dissolve from below 0 to past 1: only
            // the part inside 0..1 shows.
            if (auto it = s->floatParams.find("_Gary"); it != s->floatParams.end())
                item.grey = std::clamp(it->second, 0.0f, 1.0f);
            if (auto it = s->floatParams.find("_Clip"); it != s->floatParams.end())
                item.clip = std::clamp(it->second, 0.0f, 1.0f);
            lightOf(s->floatParams, item);
            sprites.push_back(std::move(item));
        }
        if (const ImagePart* im = node.image()) {
            DrawItem item;
            item.kind = DrawItem::Kind::Image;
            item.node = &node;
            item.picture = im->picture;
            item.color = im->color;
            // Canvas groups fade images and texts only; the sprite branch above takes its colour
            // as it stands.
            item.color.a *= groupAlpha(node);
            item.center = center;
            item.size = {im->size.x * scale.x, im->size.y * scale.y};
            item.rotation = rotation;
            item.fill = std::clamp(im->fillAmount, 0.0f, 1.0f);
            if (auto it = im->floatParams.find("_Gary"); it != im->floatParams.end())
                item.grey = std::clamp(it->second, 0.0f, 1.0f);
            if (auto it = im->floatParams.find("_Clip"); it != im->floatParams.end())
                item.clip = std::clamp(it->second, 0.0f, 1.0f);
            lightOf(im->floatParams, item);
            // The completion shine: "_LightPower" switches it on, "_LightOffset" moves it.
            if (auto power = im->floatParams.find("_LightPower");
                power != im->floatParams.end() && power->second > 0)
                if (auto at = im->floatParams.find("_LightOffset"); at != im->floatParams.end())
                    item.shine = std::clamp(at->second, -0.3f, 0.3f);
            holeOf(node, *im, item);
            interface.push_back(std::move(item));
        }
        const TextPart* t = node.text();
        const InputFieldPart* field = node.inputField();
        const bool caret = field && node.engine().focusedField() == &node;
        // An empty text adds nothing, unless it belongs to an input field, which may still have a
        // placeholder or a caret to show.
        if (t && (!t->text.empty() || field)) {
            DrawItem item;
            item.kind = DrawItem::Kind::Text;
            item.node = &node;
            item.picture = t->text;
            item.color = t->color;
            item.color.a *= groupAlpha(node);
            // A field shows what was typed, or its faded placeholder.
            if (field) {
                // Focus removes the placeholder at once: an empty field with the caret gets an
                // empty string, not the hint.
                item.picture = field->text.empty() && !caret ? field->placeholder : field->text;
                if (field->text.empty()) item.color.a *= 0.45f;
                item.caret = caret;
            }
            item.center = center;
            item.size = {t->size.x * scale.x, t->size.y * scale.y};
            // The font size follows the vertical scale and the letter spacing the horizontal one,
            // both without sign, so a mirrored node still has positive values. The box size above
            // keeps its sign.
            item.fontSize = t->fontSize * std::fabs(scale.y);
            item.align = t->align;
            item.rotation = rotation;
            item.letterSpacing = t->letterSpacing * std::fabs(scale.x);
            interface.push_back(std::move(item));
        }
        // Children come after the node's own parts, so in the interface a child lies over its
        // parent, and a node's text over its own image.
        for (size_t i = 0; i < node.childCount(); ++i) visit(*node.child(i));
    }
};

}  // namespace

std::vector<DrawItem> collectDrawList(const Node& root, const std::vector<std::string>& layers) {
    Walker walker{layers, {}, {}};
    walker.visit(root);
    // The sort must be stable: sprites equal in layer and order would otherwise lose their tree
    // order and could swap places between frames.
    std::stable_sort(walker.sprites.begin(), walker.sprites.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         if (a.layerIndex != b.layerIndex) return a.layerIndex < b.layerIndex;
                         return a.order < b.order;
                     });
    std::vector<DrawItem> all = std::move(walker.sprites);
    for (auto& item : walker.interface) all.push_back(std::move(item));
    return all;
}

}  // namespace ch
