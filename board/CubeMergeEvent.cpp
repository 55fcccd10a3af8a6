#include "board/CubeMergeEvent.h"

#include "board/ContactLayers.h"
#include "board/CubeItem.h"

void CubeMergeEvent::onContact(const ch::Notice& n) {
    if (n.phase != ch::NoticePhase::Enter || !selfCubeItem) return;
    CubeItem* self = selfCubeItem;
    // Only the cube fixture makes merges; the blocker only stops other numbers.
    if (self->gone || n.selfFixture != self->cubeFixture) return;
    CubeItem* other = CubeItem::fromId(engine(), n.otherUserData);
    if (!other || other->gone || other == self) return;
    if (other->contactLayer < board::layers::kFirstHeld ||
        other->contactLayer > board::layers::kLastHeld)
        return;
    if (!other->inTouch) return;  // only a cube in the hand goes into a resting one
    if (self->location == other->location && !other->isSelect) return;
    if (self->spriteLayer == "select") return;
    other->moveToMerge(self);
}
