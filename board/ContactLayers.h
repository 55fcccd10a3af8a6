// The board's contact layers as physics filters, and why they are set up so. Two fixtures
// collide when each one's mask holds the other's category. The helpers below spell out:
//   resting cube on layer k (10, or 11..14 while its number is held), a static body with
//     - a "cube" fixture      category 1<<k,     mask 0xFFFF                    restingCube(k)
//     - a "blocker" fixture   category bit 15,   mask bits 11..14 minus 1<<k    restingBlocker(k)
//     both the same box; give them different user data so a contact says which one it was.
//   held body: one dynamic body (bullet, fixed rotation), one fixture per group member:
//     category 1<<k, mask WALL | CELL | BLOCKER | 1<<k                          heldCube(k)
//   air wall: static body, category WALL (bit 0), mask 0xFFFF; on / off with setEnabled
//   cell trigger: static body, sensor fixture, category CELL (bit 1), mask 0xFFFF
// which gives
//   (a) a held fixture on layer k is stopped by the blockers of resting cubes of every other
//       layer and by enabled walls; those contacts carry the blocker's or wall's user data,
//   (b) it touches the cube fixture of a resting cube on layer k: a solid contact whose
//       Enter notice is the merge contact (the only contact between two "cube" fixtures),
//   (c) its overlaps with cell sensors give Enter / Stay / Exit to both sides.
// When the layers change, set both fixtures of each resting cube again (setFilter). Before
// a cube becomes the held body or a rider, switch its resting body off (setEnabled(false)) or
// destroy it: a held fixture inside another number's blocker is pushed out of it.
// Box2D reports sensor overlaps only with a dynamic body: static cells never see resting cubes.
#pragma once
#include <cstdint>

#include "engine/physics/PhysicsWorld.h"

namespace board::layers {

using ch::Filter;

inline constexpr uint16_t kWall = 1u << 0;      // air walls and board edges
inline constexpr uint16_t kCell = 1u << 1;      // cell trigger areas (sensors)
inline constexpr uint16_t kBlocker = 1u << 15;  // solid shell of a resting cube
inline constexpr int kResting = 10;             // layer of every resting cube
inline constexpr int kFirstHeld = 11;           // held numbers take 11, 12, 13, 14
inline constexpr int kLastHeld = 14;
inline constexpr uint16_t kAllHeld = 0x7800;  // bits 11..14

inline constexpr uint16_t bit(int layer) {
    return static_cast<uint16_t>(1u << layer);
}

// The cube fixture of a resting cube on `layer`: touches held fixtures of the same layer only
// (held masks admit no other layer bit).
inline constexpr Filter restingCube(int layer) {
    return {bit(layer), 0xFFFF};
}

// The blocker fixture of a resting cube on `layer`: stops held fixtures of every other number.
inline constexpr Filter restingBlocker(int layer) {
    return {kBlocker, static_cast<uint16_t>(kAllHeld & ~bit(layer))};
}

// A fixture of the held body for a cube on `layer` (11..14).
inline constexpr Filter heldCube(int layer) {
    return {bit(layer), static_cast<uint16_t>(kWall | kCell | kBlocker | bit(layer))};
}

inline constexpr Filter wall() {
    return {kWall, 0xFFFF};
}
inline constexpr Filter cell() {
    return {kCell, 0xFFFF};
}

}  // namespace board::layers
