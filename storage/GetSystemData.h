// Small operations the screens and the board share (camera and pointer geometry, weighted and
// shuffled draws, date differences, text positions) and the two start-up switches. One scene
// object; reached through GetSystemData::instance.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Math.h"
#include "engine/OneInstance.h"
#include "storage/DateText.h"

namespace ch {
class Node;
}

// The two start-up switches that come with the scene (the settings' need_delete and is_test).
struct SceneSwitches {
    bool needDelete = false;
    bool isTest = false;
};

// Keys and values in insertion order.
using OrderedTextMap = std::vector<std::pair<std::string, std::string>>;

class GetSystemData : public ch::OneInstance<GetSystemData, "GetSystemData"> {
  public:
    GetSystemData() = default;
    // The switches come with the scene, so they are given before the creation hook runs:
    // node->addBehaviour<GetSystemData>(settings.need_delete, settings.is_test).
    GetSystemData(bool needDelete, bool test) : NeedDelete(needDelete), isTest(test) {}
    explicit GetSystemData(SceneSwitches s) : GetSystemData(s.needDelete, s.isTest) {}

    bool NeedDelete = false;  // wipe the whole store at start
    bool isTest = false;      // developer switch: every level reachable

    // Wipes the store when NeedDelete is set, then registers as the instance.
    void awake() override;
    void onDestroy() override;

    float getCameraWidth() const;
    float getCameraHeight() const;
    // The node's position through its direct parent only: local position scaled by the
    // parent's local scale, rotated by the parent's world rotation, plus its world position.
    static ch::Vec3 getWorldPoint(const ch::Node* node);
    // Nearest by 3D world distance; the earlier wins ties; nullptr for an empty list.
    static ch::Node* GetNearestObject(const ch::Node* self, const std::vector<ch::Node*>& list);
    static float PointToAngle(ch::Vec2 p1, ch::Vec2 p2);
    static float Angle180To360(float angle);
    // 0 right, 2 up, 4 left, 6 down (counter-clockwise from +x).
    static int GetOctantDirection(ch::Vec2 p1, ch::Vec2 p2);
    // The sprite's world size before the node's own scaling; (0, 0) without a sprite.
    static ch::Vec2 getTextureTrueSize(const ch::Node* node);
    ch::Vec2 getTouchPosition() const;

    // Weighted draw: r from [0, sum] on the engine's random source; -1 when no running total
    // exceeds r. A weight text that is not a number counts as 0 (and is logged).
    int getWeightIndex(const std::vector<std::string>& weights);
    // The same rule for a given r.
    static int weightIndexFor(const std::vector<float>& weights, float r);
    // count distinct values of 0 .. total-1 in random order (count is clamped to 0 .. total).
    std::vector<int> GetRandomSequence(int total, int count);

    // "k1=v1|k2=v2". Empty text gives no map; a piece without '=' is skipped; a repeated key
    // takes the later value in the first key's place.
    static std::optional<OrderedTextMap> StringToDictionary(std::string_view text);
    // The empty map gives the empty text.
    static std::string DictionaryToString(const OrderedTextMap& map);

    // Whole calendar days / whole seconds from a stored general date text to end; no value
    // when the text does not parse.
    static std::optional<int> DayDateDiff(std::string_view startText, const ch::DateTime& end);
    static std::optional<int64_t> SecDateDiff(std::string_view startText, const ch::DateTime& end);
    static TimeSpan DateDiff(const ch::DateTime& start, const ch::DateTime& end);

    // World point over a character of a label's text (z = 0): see engine/TextLayout.h for the
    // layout. The canvas is the interface root; our text layout is already in the label's own
    // units, so its scale factor is 1.
    static ch::Vec3 GetPosAtText(const ch::Node* canvas, const ch::Node* label, int index);
    // Midpoint of the first occurrence of fragment; the label's origin when it does not occur.
    static ch::Vec3 GetPosAtText(const ch::Node* canvas, const ch::Node* label,
                                 std::string_view fragment);
};
