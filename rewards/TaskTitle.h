// A task's title as a label shows it: the "[K]" marker becomes a gap with the task's picture
// over it (the cube of a merge task, the knife or the clock), or is dropped without one.
#pragma once
#include <string>

namespace ch {
class Engine;
class Node;
}  // namespace ch
struct DailyBonusData;

namespace tasktitle {

inline constexpr const char* kMarker = "[K]";
// The picture's size in font sizes: it fits the gap of the marker's spaces and their
// neighbours.
inline constexpr float kIconInFont = 1.35f;

// The picture of the marker ("cube_8" or the board's sprite, "icon/knife", "icon/clock"), or
// empty when the task's family has none.
std::string picture(const ch::Engine& engine, const DailyBonusData& task);
// The title with the marker replaced by its gap (or removed when there is no picture).
std::string text(const ch::Engine& engine, const DailyBonusData& task);
// The blanks the marker becomes: three, or more where the blanks around it and the face the
// line is drawn in leave less room than the picture takes.
std::string gap(const std::string& title);
// Sets the label's text and puts `icon` (a sibling of the label) over the marker's gap; hides
// the icon when the title has no marker or no picture.
void show(const ch::Engine& engine, const DailyBonusData& task, ch::Node* label, ch::Node* icon);
// Where the marker's gap sits along a label drawn centred: its offset from the label's centre.
float markerOffset(const std::string& title, float fontSize);

}  // namespace tasktitle
