#include "screens/UIDOMove.h"

#include "engine/Engine.h"
#include "engine/Node.h"

void UIDOMove::awake() {
    OneInstance::awake();
}
void UIDOMove::onDestroy() {
    OneInstance::onDestroy();
}

void UIDOMove::update(float) {
    if (!moving_) return;
    moving_->localPosition.x = x_;
    moving_->localPosition.y = y_;
}

void UIDOMove::UIMoveAction(ch::Node* rectTrans, float target_x, float target_y, ch::Ease ease_x,
                            ch::Ease ease_y, float time_x, float time_y, float delay_x,
                            float delay_y, std::function<void()> finish) {
    if (!rectTrans) return;
    tx_.kill();
    ty_.kill();
    moving_ = rectTrans;
    x_ = rectTrans->localPosition.x;
    y_ = rectTrans->localPosition.y;
    auto& tw = engine().tweens();
    tx_ = tw.valueFromTo(
                x_, target_x, [this](float v) { x_ = v; }, time_x)
              .setEase(ease_x)
              .setDelay(delay_x)
              .setTarget(this);
    ty_ = tw.valueFromTo(
                y_, target_y, [this](float v) { y_ = v; }, time_y)
              .setEase(ease_y)
              .setDelay(delay_y)
              .setTarget(this)
              .onComplete([this, rectTrans, target_x, target_y, finish] {
                  rectTrans->localPosition.x = target_x;
                  rectTrans->localPosition.y = target_y;
                  if (moving_ == rectTrans) moving_ = nullptr;
                  if (finish) finish();
              });
}
