// The screen canvas of the game put together from the screens' own builders: the screens,
// the guide's layer, the pop-up layer from the one table of pop-ups, and the links between
// them (the loading screen apart, since it runs before the configuration is applied).
#pragma once
#include <string>

#include "screens/ScreenContext.h"

namespace ch {
class Node;
}
class UIManager;
class TweenAniController;
class NewUser;
struct RewardOutlet;
struct TaskTipOutlet;

struct ScreenScene {
    ch::Node* canvas = nullptr;
    UIManager* ui = nullptr;
    TweenAniController* animations = nullptr;
    NewUser* guide = nullptr;
    RewardOutlet* rewards = nullptr;
    TaskTipOutlet* taskTip = nullptr;
};

// A canvas node: interface parts in canvas units at 128 per world unit.
ch::Node* makeCanvas(ch::Node* parent, const std::string& name);

// The loading screen, on a canvas of its own above everything.
void buildLoadingPanel(ch::Node* canvas);
// The canvas with every screen; the guide's component goes on the economy's node.
ScreenScene buildScreens(ch::Node* parent, ch::Node* economyNode, const ScreenSettings& settings);
