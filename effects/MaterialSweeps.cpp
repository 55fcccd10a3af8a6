/*
 * Animates named float parameters kept by the node's image or sprite. LightFlash and LoopClip add
 * up time and wrap it into a fixed range on each update, while flash moves a fixed step per
 * UpdateMaterial call and waits on a timer between passes.
 */
#include "effects/MaterialSweeps.h"

#include <cmath>

#include "engine/Node.h"

namespace {
float wrapped(float v, float period) {
    float r = std::fmod(v, period);
    return r < 0 ? r + period : r;
}
}  // namespace

std::map<std::string, float>* materialOf(ch::Node* node) {
    if (auto* im = node->image()) return &im->floatParams;
    if (auto* s = node->sprite()) return &s->floatParams;
    return nullptr;
}

void LightFlash::start() {
    if (auto* m = materialOf(node())) (*m)["_LightOffset"] = -0.4f;
}

void LightFlash::update(float dt) {
    lightoffset += dt * speed;
    if (auto* m = materialOf(node())) (*m)["_LightOffset"] = wrapped(lightoffset, 1.5f) - 0.4f;
}

void LoopClip::start() {
    if (auto* m = materialOf(node())) (*m)["_Clip"] = -0.3f;
}

void LoopClip::update(float dt) {
    clip += dt * speed;
    if (auto* m = materialOf(node())) (*m)["_Clip"] = wrapped(clip, 1.6f) - 0.3f;
}

void flash::awake() {
    mUvAdd = 0;
    mIsPlaying = true;
}

void flash::start() {
    if (auto* m = materialOf(node()))
        for (auto& [name, v] : mCurMaterial) (*m)[name] = v;
}

void flash::UpdateMaterial(std::map<std::string, float>& material) {
    if (!mIsPlaying) {
        material["_IsOpenFlowLight"] = 0;
        return;
    }
    // The step is per call, not per second: 0.02 a call needs about 45 calls to reach 0.9.
    mUvAdd += mUvSpeed;
    material["_FlowLightOffset"] = mUvAdd + mUvStart;
    material["_IsOpenFlowLight"] = 1;
    if (mUvAdd >= mUvXMax) {
        mIsPlaying = false;
        material["_IsOpenFlowLight"] = 0;
        after(
            mTimeInteval, [this] { PlayOnceAgain(); }, "flow");
    }
}

void flash::PlayOnceAgain() {
    mUvAdd = 0;
    mIsPlaying = true;
}
