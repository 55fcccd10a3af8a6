/*
 * Turns a sound's number into its text by looking it up in a fixed table.
 */
#include "outlets/AudioClipName.h"

namespace {
// Entries stand in the order of the enum's numbers: a new sound needs its enum value, its text at
// the same index and a higher kAudioClipCount.
constexpr std::string_view kTexts[kAudioClipCount] = {
    "Puzzle_Merge_1",
    "Puzzle_Merge_2",
    "Puzzle_Merge_3",
    "Puzzle_Reward",
    "Puzzle_Whoosh",
    "Puzzle_BG",
    "Puzzle_Button",
    "Puzzle_Collet_coin",
    "Puzzle_Combo",
    "Puzzle_Lose",
    "Puzzle_PopUP",
    "Puzzle_SkillOnClick",
    "Puzzle_Knife",
    "Puzzle_UP",
    "Puzzle_Ad_coin",
    "Puzzle_DailyReward",
    "Puzzle_Revive",
    "Puzzle_TapToPlay",
    "Puzzle_WoodDrop",
    "Puzzle_GameOver_fraction",
    "Puzzle_PackageUnlockPuzzle",
    "Puzzle_PackageFinishPuzzle",
    "Puzzle_Packagemove",
    "Puzzle_DailyBonusDialogBox",
    "Puzzle_Boom",
};
}  // namespace

std::string_view audioClipText(AudioClipName name) {
    const int i = static_cast<int>(name);
    // Guards against numbers cast from outside the enum, such as -1 or 25.
    if (i < 0 || i >= kAudioClipCount) return {};
    return kTexts[i];
}
