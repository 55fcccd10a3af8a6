/*
 * Builds the node trees of screens and pop-ups from small functions that call each other: group
 * makes a named child, and the others attach pictures, texts, buttons or a scroll list and return
 * the result for further changes. Pointer catching is off in image; button, mask and window turn
 * it on again where a press must stop. A pop-up is put together in steps: popUp gives the hidden
 * node with its mask, popUpCard adds the card to it, and popUpClose puts the cross on that card.
 * No state is kept here between calls.
 */
#include "screens/UiKit.h"

#include "engine/Node.h"
#include "screens/PopUp.h"
#include "screens/ScrollList.h"
#include "screens/SoundManager.h"

namespace ui {

ch::Node* group(ch::Node* parent, const std::string& name, ch::Vec2 at) {
    ch::Node* n = parent->addChild(name);
    n->localPosition = {at.x, at.y, 0};
    return n;
}

ch::Node* image(ch::Node* parent, const std::string& name, const std::string& picture, ch::Vec2 at,
                ch::Vec2 size, ch::Color color) {
    ch::Node* n = group(parent, name, at);
    auto& im = n->addImage();
    im.picture = picture;
    im.size = size;
    im.color = color;
    im.raycastTarget = false;
    return n;
}

ch::Node* text(ch::Node* parent, const std::string& name, const std::string& value, ch::Vec2 at,
               float fontSize, ch::Color color) {
    ch::Node* n = group(parent, name, at);
    auto& t = n->addText();
    t.text = value;
    t.fontSize = fontSize;
    t.color = color;
    // The text box is 600 wide whatever the text, and its height follows the font: size 30 gives
    // 42.
    t.size = {600, fontSize * 1.4f};
    return n;
}

ch::Node* button(ch::Node* parent, const std::string& name, const std::string& picture, ch::Vec2 at,
                 ch::Vec2 size, ch::Color color) {
    ch::Node* n = image(parent, name, picture, at, size, color);
    // image() has just switched this off; left so, the picture would let the press through.
    n->image()->raycastTarget = true;
    n->addButton().size = size;
    n->addBehaviour<Button_Sound_Vib>();  // the click and a light tap
    return n;
}

ch::Node* inputField(ch::Node* parent, const std::string& name, ch::Vec2 at, float width,
                     const std::string& placeholder, size_t characterLimit) {
    ch::Node* f = button(parent, name, "ui/round", at, {width, 84}, colors::white);
    // The text and the input field sit on the button's own node, so the whole box is the click
    // area. At width 400 the text gets 360.
    ch::TextPart& t = f->addText();
    t.color = colors::ink;
    t.fontSize = 30;
    t.size = {width - 40, 60};
    t.align = ch::TextAlign::Left;
    ch::InputFieldPart& field = f->addInputField();
    field.placeholder = placeholder;
    field.characterLimit = characterLimit;
    return f;
}

ch::Node* labelButton(ch::Node* parent, const std::string& name, const std::string& label,
                      ch::Vec2 at, ch::Vec2 size, ch::Color color, const std::string& icon) {
    ch::Node* b = button(parent, name, "ui/pill_button", at, size, color);
    // The label and icon sizes follow the button's height: 100 high gives font size 36 and an icon
    // of 60.
    const float fs = size.y * 0.36f;
    if (icon.empty()) {
        text(b, "Label", label, {0, 3}, fs);
    } else {
        const float iconSize = size.y * 0.6f;
        // The width is estimated, not measured: 0.62 of the font size for each byte of the label.
        const float labelW = static_cast<float>(label.size()) * fs * 0.62f;
        const float total = iconSize + 12 + labelW;
        // Icon, gap of 12 and label are centred as one block. For "PLAY" on a button 100 high the
        // label is about 89 wide and the block 161, so the icon's centre lies at -51 and the
        // label's at 36.
        image(b, "Icon", icon, {-total / 2 + iconSize / 2, 3}, {iconSize, iconSize});
        text(b, "Label", label, {-total / 2 + iconSize + 12 + labelW / 2, 3}, fs);
    }
    return b;
}

ch::Node* iconButton(ch::Node* parent, const std::string& name, const std::string& icon,
                     ch::Vec2 at, float size, ch::Color color) {
    ch::Node* b = button(parent, name, "ui/circle_button", at, {size, size}, color);
    image(b, "Icon", icon, {0, 3}, {size * 0.6f, size * 0.6f});
    return b;
}

ch::Node* mask(ch::Node* parent, const std::string& name, float alpha) {
    // Half as large again as the canvas, 1080 by 1920, so that the edges stay covered when more
    // than the canvas is visible.
    ch::Node* m = image(parent, name, "ui/plain", {0, 0}, {kScreenW * 1.5f, kScreenH * 1.5f},
                        {0.03f, 0.04f, 0.08f, alpha});
    m->image()->raycastTarget = true;
    return m;
}

ch::Node* window(ch::Node* parent, const std::string& name, ch::Vec2 size, const std::string& title,
                 ch::Color ribbon) {
    ch::Node* w = group(parent, name);
    ch::Node* card = image(w, "Card", "ui/round", {0, 0}, size, colors::cream);
    card->image()->raycastTarget = true;  // a press on the card is not a press behind it
    // The card's upper edge, as y grows upwards from its centre. For a card 600 high it is 300:
    // the ribbon spans 242 to 338 and so stands 38 above the card.
    const float top = size.y / 2;
    image(w, "Ribbon", "ui/button", {0, top - 10}, {size.x * 0.78f, 96}, ribbon);
    text(w, "Title", title, {0, top - 4}, 44);
    return w;
}

ch::Node* popUp(ch::Node* windowGroup, const std::string& name) {
    ch::Node* p = group(windowGroup, name);
    mask(p, "Mask", 0.62f);
    p->setActive(false);
    return p;
}

ch::Node* popUpCard(ch::Node* popUp, ch::Vec2 size, const std::string& title, ch::Color ribbon) {
    // The name comes from PopUp, so both sides agree on which child is the card.
    return window(popUp, PopUp::kCard, size, title, ribbon);
}

ch::Node* popUpClose(ch::Node* card, ch::Vec2 cardSize) {
    // The cross is centred 6 inside the corner and reaches 36 past both edges: on a 600 by 800
    // card its centre is at (294, 394).
    return iconButton(card, "CloseButton", "icon/close", {cardSize.x / 2 - 6, cardSize.y / 2 - 6},
                      84, colors::red);
}

ScrollList* scrollList(ch::Node* parent, const std::string& name, ch::Vec2 at, ch::Vec2 viewSize,
                       float rowHeight) {
    ch::Node* n = group(parent, name, at);
    auto* list = n->addBehaviour<ScrollList>();
    list->content = group(n, "Content");
    list->viewSize = viewSize;
    list->rowHeight = rowHeight;
    return list;
}

std::vector<ch::Node*> row(ch::Node* parent, const std::string& name, int count, ch::Vec2 cell,
                           float gap, ch::Vec2 at) {
    // With as many columns as cells there is one row, so the vertical gap of 0 plays no part.
    return grid(parent, name, count, count, cell, {gap, 0}, at);
}

std::vector<ch::Node*> grid(ch::Node* parent, const std::string& name, int columns, int count,
                            ch::Vec2 cell, ch::Vec2 gap, ch::Vec2 at) {
    std::vector<ch::Node*> cells;
    // Also keeps the divisions below from dividing by zero; the caller gets an empty list.
    if (columns <= 0 || count <= 0) return cells;
    // Rounds up: 7 cells in 3 columns make 3 rows.
    const int rows = (count + columns - 1) / columns;
    const float stepX = cell.x + gap.x, stepY = cell.y + gap.y;
    for (int i = 0; i < count; ++i) {
        const int r = i / columns, c = i % columns;
        // A short last row is centred like the others.
        const int inRow = r == rows - 1 ? count - r * columns : columns;
        // The casts keep the half steps: two cells stand at -0.5 and 0.5 of a step. With 7 cells
        // in 3 columns and a step of 120, full rows stand at -120, 0 and 120 and the last cell at
        // 0.
        const float x = at.x + (static_cast<float>(c) - static_cast<float>(inRow - 1) / 2) * stepX;
        // Row 0 gets the largest y and so comes out on top: three rows with a step of 120 stand at
        // 120, 0 and -120.
        const float y = at.y + (static_cast<float>(rows - 1) / 2 - static_cast<float>(r)) * stepY;
        cells.push_back(group(parent, name + std::to_string(i + 1), {x, y}));
    }
    return cells;
}

}  // namespace ui
