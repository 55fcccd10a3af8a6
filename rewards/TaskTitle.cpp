#include "rewards/TaskTitle.h"

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "board/CubeManager.h"
#include "engine/Node.h"
#include "engine/TextLayout.h"

namespace tasktitle {

namespace {
// Advances of the printable ASCII characters (from the space) in hundredths of the font size,
// as the screens' round face draws them; other characters are taken as wide ones.
constexpr unsigned char kAdvance[95] = {
    29, 29, 27, 72, 64, 86, 73, 16, 27,  27, 38, 55, 25, 39, 24, 47, 58, 39, 59, 60, 65, 63, 58, 55,
    58, 58, 20, 20, 55, 51, 55, 55, 109, 70, 72, 78, 78, 70, 63, 78, 87, 30, 63, 67, 64, 98, 83, 92,
    62, 92, 63, 69, 66, 85, 74, 94, 72,  67, 74, 32, 47, 32, 47, 47, 27, 68, 70, 60, 70, 62, 37, 68,
    68, 30, 29, 57, 30, 94, 68, 68, 70,  70, 49, 54, 40, 68, 55, 73, 56, 54, 54, 39, 39, 39, 47};

// The same in the face of Chinese lines (the round face has no Chinese: a line with any is
// drawn whole in that face, its ideographs a font size wide).
constexpr unsigned char kCjkAdvance[95] = {
    26, 27, 40, 65, 55, 83, 70, 23, 30, 30, 55, 55, 25, 32, 27, 37, 55, 55, 55, 55, 55, 55, 55, 55,
    55, 55, 27, 27, 55, 55, 55, 43, 87, 61, 62, 60, 68, 53, 49, 69, 70, 34, 27, 58, 49, 87, 73, 74,
    58, 74, 59, 52, 52, 70, 57, 88, 55, 53, 54, 30, 37, 30, 53, 41, 58, 53, 59, 46, 59, 54, 33, 52,
    59, 26, 26, 50, 26, 90, 59, 58, 59, 59, 40, 45, 34, 59, 48, 75, 50, 49, 44, 35, 55, 35, 55};

bool chinese(std::string_view text) {
    for (char32_t c : ch::decodeUtf8(text))
        if (c >= 0x2E80) return true;
    return false;
}

float advance(char32_t c, bool cjkFace) {
    if (c >= 32 && c < 127)
        return static_cast<float>((cjkFace ? kCjkAdvance : kAdvance)[c - 32]) / 100;
    return 1.0f;
}

// Widths of a line's parts: in the face the whole line is drawn in.
float width(std::string_view text, float fontSize, bool cjkFace) {
    float w = 0;
    for (char32_t c : ch::decodeUtf8(text)) w += advance(c, cjkFace);
    return w * fontSize;
}

std::string replaced(const std::string& title, const std::string& with) {
    std::string out = title;
    const size_t at = out.find(kMarker);
    if (at != std::string::npos) out.replace(at, std::string(kMarker).size(), with);
    return out;
}
}  // namespace

std::string picture(const ch::Engine& engine, const DailyBonusData& task) {
    const int family = tuning::toInt(task.type);
    if (family == 1) {
        const int number = tuning::toInt(task.taskKey);
        const CubeManager* cm = CubeManager::instance(engine);
        if (cm && number >= 1 && number <= static_cast<int>(cm->cubeSpriteList.size()))
            return cm->cubeSpriteList[static_cast<size_t>(number - 1)];
        return number >= 1 ? "cube_" + std::to_string(number) : std::string();
    }
    if (family == 2 && (task.taskKey == "knife" || task.taskKey == "clock"))
        return "icon/" + task.taskKey;
    return {};
}

std::string text(const ch::Engine& engine, const DailyBonusData& task) {
    if (task.taskContent.find(kMarker) == std::string::npos) return task.taskContent;
    if (picture(engine, task).empty()) {
        // No picture: the marker and one of the blanks around it go.
        std::string out = replaced(task.taskContent, "");
        const size_t twice = out.find("  ");
        if (twice != std::string::npos) out.erase(twice, 1);
        while (!out.empty() && out.front() == ' ') out.erase(0, 1);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    return replaced(task.taskContent, gap(task.taskContent));
}

std::string gap(const std::string& title) {
    const size_t at = title.find(kMarker);
    if (at == std::string::npos) return "";
    // The blanks beside the marker are part of the gap ("Merge [K] 5 times"); a title
    // written with none ("合成[K] 20次") gets more of its own.
    size_t beside = 0;
    for (size_t i = at; i > 0 && title[i - 1] == ' '; --i) ++beside;
    for (size_t i = at + std::string(kMarker).size(); i < title.size() && title[i] == ' '; ++i)
        ++beside;
    const float space = advance(' ', chinese(title));
    size_t n = 3;
    while (static_cast<float>(n + beside) * space < kIconInFont) ++n;
    return std::string(n, ' ');
}

float markerOffset(const std::string& title, float fontSize) {
    const size_t at = title.find(kMarker);
    if (at == std::string::npos) return 0;
    const std::string shown = replaced(title, gap(title));
    const bool cjk = chinese(title);
    // The middle of the run of blanks the marker became, from the middle of the line.
    size_t from = at, to = at;
    while (from > 0 && shown[from - 1] == ' ') --from;
    while (to < shown.size() && shown[to] == ' ') ++to;
    const std::string_view line(shown);
    const float before = width(line.substr(0, from), fontSize, cjk);
    const float blank = width(line.substr(from, to - from), fontSize, cjk);
    return before + blank / 2 - width(shown, fontSize, cjk) / 2;
}

void show(const ch::Engine& engine, const DailyBonusData& task, ch::Node* label, ch::Node* icon) {
    if (!label || !label->text()) return;
    label->text()->text = text(engine, task);
    if (!icon) return;
    const std::string pic = picture(engine, task);
    const bool marked = task.taskContent.find(kMarker) != std::string::npos;
    icon->setActive(marked && !pic.empty());
    if (!marked || pic.empty() || !icon->image()) return;
    icon->image()->picture = pic;
    const float fontSize = label->text()->fontSize;
    icon->image()->size = {fontSize * kIconInFont, fontSize * kIconInFont};
    const float dx = markerOffset(task.taskContent, fontSize);
    icon->localPosition = label->localPosition;
    icon->localPosition.x += dx;
}

}  // namespace tasktitle
