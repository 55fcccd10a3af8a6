// The block skin tab's paged view: a row of six skins a page, one dot a page (the current
// one lit).
#pragma once
#include <string>

#include "collections/PagedScrollView.h"

class BlockScrollPageTool : public PagedScrollView {
  public:
    ch::Node* pointGroup = nullptr;  // one dot a page
    std::string lightSprite = "ui/circle";
    std::string blackSprite = "ui/circle";
    ch::Color lightColor{0.83137256f, 0.8156863f, 0.11372549f, 1};
    ch::Color blackColor{1, 1, 1, 0.5f};

    void refreshPoint();

  protected:
    void showPage(bool) override { refreshPoint(); }
};
