// The rating request: four or five stars (or any rating in the plain mode) open the store
// page, fewer an e-mail to support.
#pragma once
#include <functional>
#include <string>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RatePanel : public PopUp {
  public:
    // Its node's name: `show RatePanel`, and the first part of its node paths.
    static constexpr const char* kName = "RatePanel";
    ch::Node* buttonList[5] = {};
    std::string appid = "com.plumtile.cubeharbor";
    std::string supportEmail;
    std::string displayName = "Cube Harbor";
    // The device layer's URL opener (store page, mail); set with the scene.
    std::function<void(const std::string&)> openUrl;

    static ch::Node* build(const ScreenContext& context);
    void rateAction(int index);
    void setStar();
    static std::string mailUrl(const std::string& email, const std::string& subject);

  protected:
    void bind() override;
};
