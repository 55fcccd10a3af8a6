// The screen canvas of the game: every screen's node tree and its scene settings, one
// builder per screen, and the whole canvas put together (the loading screen apart, since it
// runs before the configuration is applied).
#pragma once
#include <functional>
#include <string>

namespace ch {
class Node;
}
class UIManager;
class TweenAniController;
class NewUser;

// What the device and the settings give the screens.
struct ScreenSettings {
    std::string supportEmail;
    std::string displayName = "Cube Harbor";
    std::string packageName = "com.plumtile.cubeharbor";
    std::function<void(const std::string&)> openUrl;
};

struct ScreenScene {
    ch::Node* canvas = nullptr;
    UIManager* ui = nullptr;
    TweenAniController* animations = nullptr;
    NewUser* guide = nullptr;
};

// A canvas node: interface parts in canvas units at 128 per world unit.
ch::Node* makeCanvas(ch::Node* parent, const std::string& name);

// The loading screen, on a canvas of its own above everything.
void buildLoadingPanel(ch::Node* canvas);
// The canvas with every screen; the guide's component goes on the economy's node.
ScreenScene buildScreens(ch::Node* parent, ch::Node* economyNode, const ScreenSettings& settings);

// Builders of the single screens (each in its own file).
ch::Node* buildHomePanel(ch::Node* canvas);
ch::Node* buildLevelChoosePanel(ch::Node* canvas);
ch::Node* buildGamePanel(ch::Node* canvas, UIManager& ui);
ch::Node* buildPausePanel(ch::Node* windowGroup);
ch::Node* buildGameOverPanel(ch::Node* windowGroup);
ch::Node* buildRatePanel(ch::Node* windowGroup, const ScreenSettings& settings);
ch::Node* buildRevivePanel(ch::Node* windowGroup);
// The merge reward pop-up; a 25 flies from it to `gamePanel` over `canvas`.
ch::Node* buildMergeRewardPanel(ch::Node* windowGroup, ch::Node* canvas, ch::Node* gamePanel);
ch::Node* buildBoomSkillPanel(ch::Node* windowGroup);
// The skill introductions ("New_Skill_Clock", "New_Skill_Knife") and the guide window.
ch::Node* buildSkillGuide(ch::Node* windowGroup, bool clock, ch::Node* skillButton);
ch::Node* buildNewUserWindow(ch::Node* windowGroup);
// The guide's six step hints under `layer`, handed to the guide component.
void buildGuideSteps(ch::Node* layer, NewUser& guide);
