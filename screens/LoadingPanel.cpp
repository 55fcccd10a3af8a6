#include "screens/LoadingPanel.h"

#include <cmath>

#include "backend/NetInfoMgr.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"

namespace {
constexpr float kReadyStep = 0.08f;  // 13 frames from empty to full
}  // namespace

void LoadingPanel::update(float) {
    if (!sliderImage || !sliderImage->image()) return;
    float& fill = sliderImage->image()->fillAmount;
    const NetInfoMgr* net = NetInfoMgr::instance(engine());
    // Hundredths added up in floating point fall a hair short: 80 steps are 80 %. Once the
    // configuration is applied nothing is left to wait for: the bar fills in a few frames.
    if (net && net->ready) {
        fill = std::min(1.0f, fill + kReadyStep);
        if (fill >= 1.0f - 1e-4f && !reported_) {
            reported_ = true;
            fill = 1;
            node()->setActive(false);
            screens::sendEvent(engine(), 1001);
            screens::postAttribution(engine(), EVENT_ID::open);
        }
    } else if (fill < 0.8f - 1e-4f) {
        fill += 0.01f;
    }
    // Whole percent, truncated (a hair of slack so 0.8 shows as 80).
    const int percent = static_cast<int>(std::floor(fill * 100 + 1e-3f));
    screens::setText(loadingNumberText, std::to_string(percent) + "%");
}
