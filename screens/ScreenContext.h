// What every screen builder is given: where its node tree goes, the screens it points at and
// what the device and the settings say. Builders name their art by key; the platform draws it.
#pragma once
#include <functional>
#include <string>

namespace ch {
class Node;
}

// What the device and the settings give the screens.
struct ScreenSettings {
    std::string supportEmail;
    std::string displayName = "Cube Harbor";
    std::string packageName = "com.plumtile.cubeharbor";
    std::function<void(const std::string&)> openUrl;
};

struct ScreenContext {
    ch::Node* canvas = nullptr;       // the screen canvas
    ch::Node* windowGroup = nullptr;  // the pop-up layer
    ch::Node* gamePanel = nullptr;    // the game screen, once built
    const ScreenSettings* settings = nullptr;
};

// A pop-up's builder: its node tree under the pop-up layer, its behaviour on the root.
using PopUpBuilder = ch::Node* (*)(const ScreenContext& context);
