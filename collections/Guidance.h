// The item shop guide's spotlights: a darkening over the whole screen whose hole shrinks onto
// the control to press, a rectangle (RectGuidance) or a circle (CircleGuidance); a tap on the
// mask moves the guide on.
#pragma once
#include <array>
#include <functional>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace ch {
class Node;
}

// Critically damped approach of current to target (velocity carried between frames); the
// smooth time is about the time it takes.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

class Guidance : public ch::Behaviour {
  public:
    static constexpr float shrinkTime = 0.3f;

    // Set on creation.
    ch::Node* ClickBtn = nullptr;  // the mask: a full-screen picture and button
    ch::Node* root = nullptr;      // the interface root, whose local coordinates the hole uses
    ch::Node* owner = nullptr;     // the screen being guided: the mask never outlives it
    ch::Node* target = nullptr;

    // A node's four corners (bottom-left, top-left, top-right, bottom-right) in the root's
    // local coordinates; its size is its picture's or its button's.
    std::array<ch::Vec2, 4> cornersOf(const ch::Node* n) const;
    // The root's own four corners (the screen), in its local coordinates.
    static std::array<ch::Vec2, 4> rootCorners();
    ch::Vec2 center() const { return center_; }

    void update(float dt) override;

  protected:
    void aimAt(ch::Node* t);
    virtual void shrink(float dt) = 0;
    void setParam(const char* name, float value, float& written);
    ch::Vec2 center_;
};

class RectGuidance : public Guidance {
  public:
    ch::Node* Text = nullptr;  // the hint, inside its bubble
    float targetOffsetX = 0, targetOffsetY = 0;
    float currentOffsetX = 0, currentOffsetY = 0;
    int Currentindex = 0;
    // Starts the guide step after the one shown (the shop's Guide).
    std::function<void(int)> nextStep;

    void Init(ch::Node* target, int index);
    void start() override;

  protected:
    void shrink(float dt) override;

  private:
    float velocityX_ = 0, velocityY_ = 0;
    float writtenX_ = -1, writtenY_ = -1;
    void placeHint();
};

class CircleGuidance : public Guidance {
  public:
    float radius = 0;
    float currentRadius = 0;
    // The guided screen's back action.
    std::function<void()> pressed;

    void Init(ch::Node* target);
    void start() override;

  protected:
    void shrink(float dt) override;

  private:
    float velocity_ = 0;
    float written_ = -1;
};
