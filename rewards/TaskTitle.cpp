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

float advance(char32_t c) {
    if (c >= 32 && c < 127) return static_cast<float>(kAdvance[c - 32]) / 100;
    return 1.0f;
}

float width(std::string_view text, float fontSize) {
    float w = 0;
    for (char32_t c : ch::decodeUtf8(text)) w += advance(c);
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
    return replaced(task.taskContent, "   ");
}

float markerOffset(const std::string& title, float fontSize) {
    const size_t at = title.find(kMarker);
    const std::string shown = replaced(title, "   ");
    if (at == std::string::npos) return 0;
    const float before = width(std::string_view(shown).substr(0, at), fontSize);
    return before + width("   ", fontSize) / 2 - width(shown, fontSize) / 2;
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
