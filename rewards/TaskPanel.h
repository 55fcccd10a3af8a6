// The task list: today's three tasks, each paying cash when done, and the time left until
// the next deal at 04:00.
#pragma once
#include <vector>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class TaskItem;

class TaskPanel : public PopUp {
  public:
    // Set with the scene.
    ch::Node* timeText = nullptr;
    ch::Node* okButton = nullptr;
    std::vector<TaskItem*> taskItemList;

    static ch::Node* build(const ScreenContext& context);
    void update(float dt) override;
    void refreshItems();

  protected:
    void onOpen() override;
    void bind() override;
};
