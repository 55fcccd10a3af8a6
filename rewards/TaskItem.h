// One row of the task list: the task of its slot with its title and picture, and by the
// slot's state its progress bar, a lock or a tick.
#pragma once
#include "engine/Behaviour.h"

class TaskItem : public ch::Behaviour {
  public:
    // Set with the scene.
    int itemIndex = 1;  // the slot, 1 to 3
    ch::Node* TitleText = nullptr;
    ch::Node* titleImage = nullptr;
    ch::Node* finishObj = nullptr;
    ch::Node* inWorkObj = nullptr;
    ch::Node* lockObj = nullptr;
    ch::Node* inWorkText = nullptr;
    ch::Node* progressImage = nullptr;  // a fill bar
    ch::Node* progressImageBg = nullptr;
    ch::Node* cashText = nullptr;

    void onEnable() override { refresh(); }
    void refresh();
};
