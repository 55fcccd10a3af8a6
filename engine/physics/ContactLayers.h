// Category bits of the board's contact layers and the filters built from them. The note at the
// top of PhysicsWorld.h explains the setup; these helpers spell it out so that nobody has to.
#pragma once
#include <cstdint>

namespace ch::layers {

inline constexpr uint16_t kWall = 1u << 0;      // air walls and board edges
inline constexpr uint16_t kCell = 1u << 1;      // cell trigger areas (sensors)
inline constexpr uint16_t kBlocker = 1u << 15;  // solid shell of a resting cube
inline constexpr int kResting = 10;             // layer of every resting cube
inline constexpr int kFirstHeld = 11;           // held numbers take 11, 12, 13, 14
inline constexpr int kLastHeld = 14;
inline constexpr uint16_t kAllHeld = 0x7800;  // bits 11..14

struct Filter {
    uint16_t category;
    uint16_t mask;
};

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

}  // namespace ch::layers
