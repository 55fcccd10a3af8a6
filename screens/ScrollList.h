// A list that scrolls up and down under a fixed view: a drag that starts inside the view
// moves its rows, which stop at the first and the last row; rows wholly outside the view are
// hidden, since the renderer draws no clip.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace ch {
class Node;
}

class ScrollList : public ch::Behaviour {
  public:
    ch::Node* content = nullptr;  // the rows' parent: moved by the drag
    ch::Vec2 viewSize;            // canvas units, centred on this node
    float rowHeight = 100;        // canvas units, rows stacked down from the view's top

    // Puts the content's rows one under the other from the top and scrolls to the top.
    void layout();
    // How far the rows are scrolled (0: the first row at the top).
    float offset() const { return offset_; }
    void scrollTo(float offset);

    void update(float dt) override;

  private:
    float range() const;  // the most the rows can scroll
    void cull();
    bool dragging_ = false;
    float offset_ = 0;
};
