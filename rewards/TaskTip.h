// The game screen's task bubble: grows out of the daily bonus button to show the task in
// progress (a tip) or a gain being counted, hides 2.5 s later and only then lets the daily
// tasks store the gain.
#pragma once
#include <functional>

#include "engine/OneInstance.h"
#include "outlets/GameOutlets.h"
#include "screens/ScreenContext.h"

class TaskTip : public ch::OneInstance<TaskTip, "TaskTip">, public TaskTipOutlet {
  public:
    static constexpr double kTipDelay = 3, kHideDelay = 2.5;

    // Set with the scene.
    ch::Node* Dialog_Box = nullptr;         // the bubble (with an opacity group)
    ch::Node* Dialog_Box_IconBG = nullptr;  // the icon's backing the bubble grows from
    ch::Node* Dialog_Box_Icon = nullptr;
    ch::Node* ProgressImage = nullptr;  // a fill bar
    ch::Node* scheduleText = nullptr;
    ch::Node* titleImage = nullptr;
    ch::Node* TitleText = nullptr;

    std::function<void()> finishAction;  // the pending gain's store

    // Builds the bubble on the canvas above the game screen (context.gamePanel built).
    static ch::Node* build(const ScreenContext& context);

    // TaskTipOutlet.
    void showInitTips() override;
    void addValueAction(int slot, int count, std::function<void()> finish) override;
    void Dialog_Box_down() override;

    void Dialog_Box_Up(int slot, int count, bool isTaskShowOnly);
    bool showing() const;

  private:
    void startHideTimer();
    void pulseIconBack();
    void killTweens();
};
