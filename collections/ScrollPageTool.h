// The theme tab's paged view: one picture a page, with the five-dot indicator; with
// PageType "themes" it hides the tab's action buttons while it moves and switches them to the
// page it lands on.
#pragma once
#include <functional>
#include <string>

#include "collections/PagedScrollView.h"

class ScrollviewPoint;

class ScrollPageTool : public PagedScrollView {
  public:
    ScrollviewPoint* scrollPoint = nullptr;
    std::string PageType;
    // The theme tab's hooks (ThemesBar.buttonChange with no buttons, ThemesBar.switchButton).
    std::function<void()> hideActionButtons;
    std::function<void()> switchButton;

  protected:
    void showPage(bool animated) override;
    void beforeMove() override;
    void landed() override;
};
