/*
 * General helpers for the game's screens: geometry on nodes, pointer position, weighted and
 * shuffled picks, key=value texts, date differences and the place of a character inside a label.
 * Most work only from their arguments; the others read the engine's camera, input or random source
 * at the time of the call. Bad or missing input mostly gives a neutral result, such as a zero
 * vector, null or no value, which the caller has to check.
 */
#include "storage/GetSystemData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/TextLayout.h"
#include "storage/SaveDataManger.h"

namespace {

// Positive degrees turn from +x towards +y and z stays: (1, 0, 0) by 90 gives (0, 1, 0).
ch::Vec3 rotateZ(ch::Vec3 v, float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The whole text must be one finite number, with blanks or tabs allowed after it: "2.5 " passes,
// while "2.5x", "nan" and an overflowing "1e99" fail. On failure out keeps its old value.
bool parseFloatText(const std::string& text, float& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    float v = std::strtof(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// The frame rate is the loop's business (60 per second headless and in the window).
void GetSystemData::awake() {
    // The store is emptied before the base class wakes, so nothing started from there on sees the
    // old values.
    if (NeedDelete) SaveDataManger::of(engine()).store().deleteAll();
    OneInstance::awake();
}

void GetSystemData::onDestroy() {
    OneInstance::onDestroy();
}

float GetSystemData::getCameraWidth() const {
    return engine().camera().viewWidth();
}

float GetSystemData::getCameraHeight() const {
    return engine().camera().viewHeight();
}

ch::Vec3 GetSystemData::getWorldPoint(const ch::Node* node) {
    if (!node) return {};
    const ch::Node* parent = node->parent();
    if (!parent) return node->localPosition;
    ch::Vec3 p = node->localPosition;
    ch::Vec3 s = parent->localScale;
    // Scale comes first, then rotation, then the parent's position. A local (2, 0, 0) under a
    // parent scaled by 3, turned 90 degrees and placed at (1, 1, 0) becomes (6, 0, 0), then (0, 6,
    // 0), then (1, 7, 0).
    ch::Vec3 scaled{p.x * s.x, p.y * s.y, p.z * s.z};
    return rotateZ(scaled, parent->worldRotation()) + parent->worldPosition();
}

ch::Node* GetSystemData::GetNearestObject(const ch::Node* self,
                                          const std::vector<ch::Node*>& list) {
    if (!self || list.empty()) return nullptr;
    const ch::Vec3 from = self->worldPosition();
    ch::Node* best = nullptr;
    float bestDistance = 0;
    for (ch::Node* n : list) {
        if (!n) continue;
        float d = ch::distance(from, n->worldPosition());
        // The strict comparison keeps the earlier node on a tie. Self is not skipped, so a list
        // that contains it returns it or another node at distance 0.
        if (!best || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

float GetSystemData::PointToAngle(ch::Vec2 p1, ch::Vec2 p2) {
    // The direction from p1 to p2 in degrees, -180 to 180, with 0 along +x and 90 along +y.
    return std::atan2(p2.y - p1.y, p2.x - p1.x) * 180.0f / 3.1415927f;
}

float GetSystemData::Angle180To360(float angle) {
    // Made for the range PointToAngle gives: -90 becomes 270, and 0 to 180 stay.
    return angle >= 0 && angle <= 180 ? angle : angle + 360;
}

int GetSystemData::GetOctantDirection(ch::Vec2 p1, ch::Vec2 p2) {
    const float a = Angle180To360(PointToAngle(p1, p2));
    for (int i = 0; i < 8; ++i) {
        const float centre = static_cast<float>(i) * 45.0f;
        // Each sector is 45 degrees wide around its centre and includes only its lower edge, so
        // 22.5 belongs to 1. Straight down is 270 and gives 6.
        if (centre - 22.5f <= a && a < centre + 22.5f) return i;
    }
    // Angles from 337.5 up match no sector in the loop; they belong to direction 0 from below.
    return 0;
}

// The sprite's bounds are the axis-aligned box of its rotated, scaled rectangle; dividing
// the box by the lossy scale undoes the node's scaling (exactly so when it is not rotated).
ch::Vec2 GetSystemData::getTextureTrueSize(const ch::Node* node) {
    if (!node) return {};
    auto* sprite = const_cast<ch::Node*>(node)->sprite();
    if (!sprite) return {};
    const ch::Vec3 lossy = node->lossyScale();
    const float w = sprite->size.x * lossy.x, h = sprite->size.y * lossy.y;
    const float r = node->worldRotation() * 3.14159265358979f / 180.0f;
    const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    // A 4 by 2 sprite at scale 3 measures 12 by 6. Unrotated, the half width is 6 and the result 4
    // by 2; turned 90 degrees, the half width is 3 and the result 2 by 4.
    const float extentX = (std::fabs(w) * c + std::fabs(h) * s) * 0.5f;
    const float extentY = (std::fabs(w) * s + std::fabs(h) * c) * 0.5f;
    if (lossy.x == 0 || lossy.y == 0) return {};
    return {2 * extentX / lossy.x, 2 * extentY / lossy.y};
}

ch::Vec2 GetSystemData::getTouchPosition() const {
    const ch::Vec2 m = engine().input().position();
    const ch::Vec2 screen = engine().camera().screenSize();
    const float w = getCameraWidth(), h = getCameraHeight();
    // Maps pixels to view units measured from the middle of the view: on a screen 800 wide with a
    // view 10 wide, x 600 gives 7.5 - 5 = 2.5.
    return {m.x / screen.x * w - w * 0.5f, m.y / screen.y * h - h * 0.5f};
}

int GetSystemData::weightIndexFor(const std::vector<float>& weights, float r) {
    float total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        total += weights[i];
        // With weights 1, 0, 3 and r = 1 the running totals are 1, 1, 4, so index 2 is chosen. The
        // strict comparison keeps a zero weight from being picked when r is not negative. An r at
        // or above the full total, or an empty list, gives -1.
        if (total > r) return static_cast<int>(i);
    }
    return -1;
}

int GetSystemData::getWeightIndex(const std::vector<std::string>& weights) {
    std::vector<float> values;
    values.reserve(weights.size());
    float sum = 0;
    for (const std::string& w : weights) {
        float v = 0;
        if (!parseFloatText(w, v))
            ch::Log::write(
                fmt::format("getWeightIndex: weight \"{}\" is not a number, counted as 0", w));
        // A bad weight is still stored, as 0, so the returned index fits the caller's list.
        values.push_back(v);
        sum += v;
    }
    const float r = engine().random().range(0.0f, sum);
    return weightIndexFor(values, r);
}

std::vector<int> GetSystemData::GetRandomSequence(int total, int count) {
    total = std::max(total, 0);
    count = std::clamp(count, 0, total);
    std::vector<int> work(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) work[static_cast<size_t>(i)] = i;
    std::vector<int> result(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Draws without repeats: j must fall in the first total - i entries, the ones not yet
        // taken. The last of these then fills the gap. With 0 to 4 and j = 1, the result gets 1
        // and the next draw is from 0, 4, 2, 3.
        const int j = engine().random().range(0, total - i);
        result[static_cast<size_t>(i)] = work[static_cast<size_t>(j)];
        work[static_cast<size_t>(j)] = work[static_cast<size_t>(total - i - 1)];
    }
    return result;
}

std::optional<OrderedTextMap> GetSystemData::StringToDictionary(std::string_view text) {
    if (text.empty()) return std::nullopt;
    OrderedTextMap map;
    size_t start = 0;
    // start may equal the size after a closing bar; the piece is then empty and is skipped, like
    // any piece without an equals sign.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string_view piece = text.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        size_t eq = piece.find('=');
        if (eq != std::string_view::npos) {
            std::string key(piece.substr(0, eq));
            // The value is the part between the first '=' and the next one.
            std::string_view rest = piece.substr(eq + 1);
            std::string value(rest.substr(0, rest.find('=')));
            auto it = std::find_if(map.begin(), map.end(),
                                   [&](const auto& kv) { return kv.first == key; });
            // A repeated key takes the later value but keeps its first place: "a=1|b=2|a=3" gives
            // a=3, b=2.
            if (it != map.end())
                it->second = std::move(value);
            else
                map.emplace_back(std::move(key), std::move(value));
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return map;
}

// Nothing is escaped, so a bar or equals sign inside a key or value does not survive reading back.
// An empty map gives "", which StringToDictionary turns into no value, not an empty map.
std::string GetSystemData::DictionaryToString(const OrderedTextMap& map) {
    std::string out;
    for (const auto& [key, value] : map) {
        out += key;
        out += '=';
        out += value;
        out += '|';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

std::optional<int> GetSystemData::DayDateDiff(std::string_view startText, const ch::DateTime& end) {
    auto start = DateText::parseGeneral(startText);
    if (!start) return std::nullopt;
    // Each side falls to midnight through its short date text.
    auto startDay = DateText::parseShortDate(DateText::shortDate(*start));
    auto endDay = DateText::parseShortDate(DateText::shortDate(end));
    if (!startDay || !endDay) return std::nullopt;
    // Counts midnights passed, not full days: 11:59 PM to 12:01 AM the next day is 1. An earlier
    // end gives a negative count.
    return static_cast<int>((endDay->toTicksMs() - startDay->toTicksMs()) / 86'400'000);
}

std::optional<int64_t> GetSystemData::SecDateDiff(std::string_view startText,
                                                  const ch::DateTime& end) {
    auto start = DateText::parseGeneral(startText);
    if (!start) return std::nullopt;
    // Truncates towards zero, so 1999 ms gives 1.
    return (end.toTicksMs() - start->toTicksMs()) / 1000;
}

TimeSpan GetSystemData::DateDiff(const ch::DateTime& start, const ch::DateTime& end) {
    return TimeSpan{end.toTicksMs() - start.toTicksMs()};
}

ch::Vec3 GetSystemData::GetPosAtText(const ch::Node* /*canvas*/, const ch::Node* label, int index) {
    if (!label) return {};
    auto* text = const_cast<ch::Node*>(label)->text();
    ch::Vec3 point{};
    if (text) {
        const std::vector<char32_t> chars = ch::decodeUtf8(text->text);
        // index counts characters, not bytes. Zero, a negative index or one past the length leaves
        // point at the label's own origin.
        if (index > 0 && static_cast<size_t>(index) <= chars.size()) {
            const ch::TextLayout layout = ch::layOutText(text->text, text->fontSize, text->size);
            int breaks = 0, spaces = 0;
            for (int i = 0; i < index; ++i) {
                if (chars[static_cast<size_t>(i)] == U'\n') ++breaks;
                if (chars[static_cast<size_t>(i)] == U' ') ++spaces;
            }
            // Line breaks before index are added and spaces taken off: index 4 in "a b\nc" gives 4
            // + 1 - 1 = 4. It can't go below zero, since there are at most index spaces.
            const size_t quad = static_cast<size_t>(index + breaks - spaces);
            if (quad * 4 < layout.vertices.size()) {
                ch::Vec2 sum{};
                // The mean of the four corners is the middle of the character's quad.
                for (size_t k = 0; k < 4; ++k) sum = sum + layout.vertices[quad * 4 + k];
                point = {sum.x / 4, sum.y / 4, 0};
            }
        }
    }
    ch::Vec3 world = label->transformPoint(point);
    world.z = 0;
    return world;
}

ch::Vec3 GetSystemData::GetPosAtText(const ch::Node* canvas, const ch::Node* label,
                                     std::string_view fragment) {
    if (!label) return {};
    auto* text = const_cast<ch::Node*>(label)->text();
    const std::string full = text ? text->text : std::string();
    const size_t at = full.find(fragment);
    // With no match or no text, -1 asks the other overload for the label's origin.
    if (at == std::string::npos || !text) return GetPosAtText(canvas, label, -1);
    // find counts bytes but the other overload takes characters: in "é=5" the 5 is at byte 3 and
    // index 2.
    const int start = static_cast<int>(ch::decodeUtf8(std::string_view(full).substr(0, at)).size());
    const int length = static_cast<int>(ch::decodeUtf8(fragment).size());
    const ch::Vec3 a = GetPosAtText(canvas, label, start);
    const ch::Vec3 b = GetPosAtText(canvas, label, start + length);
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0};
}
