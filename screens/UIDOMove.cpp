#include "screens/UIDOMove.h"

#include "engine/Engine.h"
#include "engine/Node.h"

void UIDOMove::awake() {
    OneInstance::awake();
}
void UIDOMove::onDestroy() {
    OneInstance::onDestroy();
}

void UIDOMove::UIMoveAction(ch::Node* rectTrans, float target_x, float target_y, ch::Ease ease_x,
                            ch::Ease ease_y, float time_x, float time_y, float delay_x,
                            float delay_y, std::function<void()> finish) {
    if (!rectTrans) return;
    // A new call takes over: the move under way stops where it is and never finishes.
    tx_.kill();
    ty_.kill();
    auto& tw = engine().tweens();
    // Each value goes straight into the rectangle every frame, and the moves belong to the
    // rectangle, so they end with it should it be destroyed on the way.
    tx_ = tw.valueFromTo(
                rectTrans->localPosition.x, target_x,
                [rectTrans](float v) { rectTrans->localPosition.x = v; }, time_x)
              .setEase(ease_x)
              .setDelay(delay_x)
              .setTarget(rectTrans);
    ty_ = tw.valueFromTo(
                rectTrans->localPosition.y, target_y,
                [rectTrans](float v) { rectTrans->localPosition.y = v; }, time_y)
              .setEase(ease_y)
              .setDelay(delay_y)
              .setTarget(rectTrans)
              .onComplete([rectTrans, target_x, target_y, finish] {
                  rectTrans->localPosition.x = target_x;
                  rectTrans->localPosition.y = target_y;
                  if (finish) finish();
              });
}
