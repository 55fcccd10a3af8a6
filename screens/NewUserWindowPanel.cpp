/*
 * Builds the guide card and carries the caller's action from open to onDisable, which runs it
 * once, however the node came to be hidden.
 */
#include "screens/NewUserWindowPanel.h"

#include "engine/Node.h"
#include "screens/UiKit.h"

void NewUserWindowPanel::open(std::function<void()> onHidden) {
    finish = std::move(onHidden);
    PopUp::open();
}

void NewUserWindowPanel::onDisable() {
    if (!finish) return;
    // Moved out and cleared before the call, so the action can open the window again with a new
    // action that is not lost.
    auto f = std::move(finish);
    finish = nullptr;
    f();
}

using namespace ui;

ch::Node* NewUserWindowPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* panel = p->addBehaviour<NewUserWindowPanel>();
    ch::Node* w = popUpCard(p, {560, 460}, "Welcome!", colors::green);
    panel->Window = w;
    text(w, "Text", "Merge equal cubes,\nkeep the top row clear.", {0, 30}, 32, colors::ink);
    panel->CloseButton =
        labelButton(w, "CloseButton", "Let's go", {0, -140}, {300, 100}, colors::green);
    return p;
}
