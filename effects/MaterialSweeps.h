// Effects driven through a picture's material parameters: the sweeping highlight
// ("_LightOffset"), the looping clip ("_Clip") and the flow light ("_FlowLightOffset").
#pragma once
#include <map>
#include <string>

#include "engine/Behaviour.h"

// The parameters of the node's image, or else of its sprite; nullptr when it has neither.
std::map<std::string, float>* materialOf(ch::Node* node);

// A bright band from -0.4 to 1.1 across the picture, again and again.
class LightFlash : public ch::Behaviour {
  public:
    float speed = 0.5f;
    float lightoffset = 0;

    void start() override;
    void update(float dt) override;
};

// The clip edge from -0.3 to 1.3, again and again.
class LoopClip : public ch::Behaviour {
  public:
    float from = 0;  // not read
    float to = 0;    // not read
    float speed = 1;
    float clip = 0;

    void start() override;
    void update(float dt) override;
};

// A flow light the material's owner drives a step a frame with UpdateMaterial; after each
// pass it rests mTimeInteval seconds.
class flash : public ch::Behaviour {
  public:
    float mUvStart = 0;
    float mUvSpeed = 0.02f;
    float mUvXMax = 0.9f;
    float mTimeInteval = 3;
    std::map<std::string, float> mCurMaterial;  // the parameters the image starts with
    float mUvAdd = 0;
    bool mIsPlaying = false;

    void awake() override;
    void start() override;  // the image takes mCurMaterial
    void UpdateMaterial(std::map<std::string, float>& material);
    void PlayOnceAgain();
};
