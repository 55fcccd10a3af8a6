// A view that shows its content page by page: the player drags it and lets go, and it
// settles on a whole page chosen with thresholds that favour the drag's direction; code can
// move it to a page with or without the settling. Its page indicator is the subclass's.
#pragma once
#include <functional>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace ch {
class Node;
}

enum class eAxis { Horizontal = 0, Vertical = 1 };

class PagedScrollView : public ch::Behaviour {
  public:
    using Done = std::function<void()>;

    // Set with the scene.
    ch::Node* scrollTransformRect = nullptr;  // the moving content: one child a page
    ch::Node* baseRect = nullptr;             // not read
    float spacing = 0;                        // between pages, interface units
    int durationFrame = 10;                   // frames of the settling
    std::function<float(float)> curve;        // over 0..1; linear when unset
    eAxis mAxis = eAxis::Vertical;
    float mScale = 1;  // not read
    // The view's own width and height (one page): taken on creation from `viewSize`.
    ch::Vec2 viewSize{720, 1280};

    int targetIndex = 0;
    ch::Vec2 baseRectSize;

    void awake() override;
    void update(float dt) override;

    // Page i (clamped to the pages there are); animated: the settling runs and `finish` at
    // its end; otherwise at once and `finish` is never called.
    void SetPositionFromIndex(int i, bool animate, Done finish = nullptr);
    void OnBeginDrag();
    void OnEndDrag();
    // The page a drag let go at the content's place would settle on.
    int GetCurrentPositionIndex() const;
    int pageCount() const;
    bool settling() const { return settling_; }

  protected:
    // The indicator follows the page: animated after a settling, at once after a move.
    virtual void showPage(bool animated) = 0;
    // Before a drag or a move, and after the view has landed (the theme tab's hooks).
    virtual void beforeMove() {}
    virtual void landed() {}

  private:
    float pageStep() const;  // size along the axis plus the spacing
    float along() const;     // the content's position along the axis
    void place(float position);
    void dragAlong(float pixels);  // the content follows the finger along the axis
    float pagePosition(int i) const;
    void startSettling(Done finish);
    void settleStep();
    bool dragging_ = false;
    bool settling_ = false;
    int step_ = 0, steps_ = 0;  // the settling's frames: t = step / steps
    float from_ = 0, to_ = 0;
    Done finish_;
};
