// Building blocks of the screens' node trees: pictures, texts, buttons, masks and pop-up
// windows in canvas units (720 wide, origin at the centre, y up), and the game's colours.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace ch {
class Node;
}
class ScrollList;

namespace ui {

namespace colors {
inline constexpr ch::Color green{0.30f, 0.78f, 0.43f, 1};
inline constexpr ch::Color blue{0.27f, 0.58f, 0.94f, 1};
inline constexpr ch::Color orange{1.0f, 0.63f, 0.2f, 1};
inline constexpr ch::Color magenta{0.9f, 0.3f, 0.58f, 1};
inline constexpr ch::Color red{0.93f, 0.36f, 0.36f, 1};
inline constexpr ch::Color purple{0.55f, 0.42f, 0.9f, 1};
inline constexpr ch::Color grey{0.6f, 0.63f, 0.7f, 1};
inline constexpr ch::Color cream{0.99f, 0.97f, 0.94f, 1};
inline constexpr ch::Color ink{0.2f, 0.23f, 0.33f, 1};
inline constexpr ch::Color inkSoft{0.45f, 0.48f, 0.58f, 1};
inline constexpr ch::Color white{1, 1, 1, 1};
inline constexpr ch::Color gold{1.0f, 0.82f, 0.3f, 1};
inline constexpr ch::Color night{0.09f, 0.1f, 0.16f, 1};
inline constexpr ch::Color hud{0.12f, 0.14f, 0.22f, 1};
}  // namespace colors

ch::Node* group(ch::Node* parent, const std::string& name, ch::Vec2 at = {});
// A picture that lets the pointer through.
ch::Node* image(ch::Node* parent, const std::string& name, const std::string& picture, ch::Vec2 at,
                ch::Vec2 size, ch::Color color = colors::white);
ch::Node* text(ch::Node* parent, const std::string& name, const std::string& text, ch::Vec2 at,
               float fontSize, ch::Color color = colors::white);
// A button: a picture that catches the pointer, with a click area of its size.
ch::Node* button(ch::Node* parent, const std::string& name, const std::string& picture, ch::Vec2 at,
                 ch::Vec2 size, ch::Color color);
// A white text-entry box of the given width (84 high), left-aligned, with its placeholder
// and a limit in characters.
ch::Node* inputField(ch::Node* parent, const std::string& name, ch::Vec2 at, float width,
                     const std::string& placeholder, size_t characterLimit);
// A pill button with a label (and an icon left of it when given).
ch::Node* labelButton(ch::Node* parent, const std::string& name, const std::string& label,
                      ch::Vec2 at, ch::Vec2 size, ch::Color color, const std::string& icon = {});
// A round button with an icon.
ch::Node* iconButton(ch::Node* parent, const std::string& name, const std::string& icon,
                     ch::Vec2 at, float size, ch::Color color);
// A full-screen dark layer that catches the pointer.
ch::Node* mask(ch::Node* parent, const std::string& name, float alpha);
// A pop-up's "Window": a card with a title ribbon.
ch::Node* window(ch::Node* parent, const std::string& name, ch::Vec2 size, const std::string& title,
                 ch::Color ribbon);
// A pop-up under the window group: inactive, full-screen mask and its window.
ch::Node* popUp(ch::Node* windowGroup, const std::string& name);
// A pop-up's card ("Window"), the child its show and hide animations move.
ch::Node* popUpCard(ch::Node* popUp, ch::Vec2 size, const std::string& title, ch::Color ribbon);
// The red close cross on the card's top-right corner, clear of the title ribbon.
ch::Node* popUpClose(ch::Node* card, ch::Vec2 cardSize);

// Layout: cells of one size, centred on `at`, `gap` apart, each an empty group named
// name + index ("Day1".."Day7") for the caller to fill.
std::vector<ch::Node*> row(ch::Node* parent, const std::string& name, int count, ch::Vec2 cell,
                           float gap, ch::Vec2 at = {});
// A list that scrolls by dragging, its view `viewSize` centred on `at`: add the rows under
// its `content`, then call layout().
ScrollList* scrollList(ch::Node* parent, const std::string& name, ch::Vec2 at, ch::Vec2 viewSize,
                       float rowHeight);
// Rows of `columns` cells, top row first, left to right.
std::vector<ch::Node*> grid(ch::Node* parent, const std::string& name, int columns, int count,
                            ch::Vec2 cell, ch::Vec2 gap, ch::Vec2 at = {});

inline constexpr float kScreenW = 720, kScreenH = 1280;

}  // namespace ui
