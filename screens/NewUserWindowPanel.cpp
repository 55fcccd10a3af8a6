#include "screens/NewUserWindowPanel.h"

void NewUserWindowPanel::onDisable() {
    if (!finish) return;
    auto f = std::move(finish);
    finish = nullptr;
    f();
}
