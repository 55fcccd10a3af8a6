// The game's stored values: operations over one key-value store, adding the encodings for
// booleans, arrays, vectors and rotations. Each game gives its engine its own store, and its
// code reaches it as SaveDataManger::of(engine()). Nothing is cached here; every call goes
// to the store.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "storage/KeyValueStore.h"

namespace ch {
class Engine;
}

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Quaternion&) const = default;
};

class SaveDataManger {
  public:
    // Operations over this store; it must outlive the handle.
    explicit SaveDataManger(ch::KeyValueStore& store) : store_(&store) {}

    // The operations over the store the game gave this engine (see give). An engine that was
    // given none is a wiring fault: it is logged and the program stops.
    static SaveDataManger of(const ch::Engine& engine);
    // The engine's behaviours use this store from now on; it must outlive the engine.
    static void give(ch::Engine& engine, ch::KeyValueStore* store);

    ch::KeyValueStore& store() const { return *store_; }

    void SetBool(std::string_view key, bool value) const;
    bool GetBool(std::string_view key) const;
    void SetString(std::string_view key, std::string_view value) const;
    std::string GetString(std::string_view key) const;
    void SetFloat(std::string_view key, float value) const;
    float GetFloat(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value) const;
    int32_t GetInt(std::string_view key) const;

    // With before (what the array held at its last write), only the slots that change are
    // written; the store holds the same slots either way.
    void SetIntArray(std::string_view key, const std::vector<int32_t>& values,
                     const std::vector<int32_t>* before = nullptr) const;
    std::vector<int32_t> GetIntArray(std::string_view key) const;
    void SetFloatArray(std::string_view key, const std::vector<float>& values) const;
    std::vector<float> GetFloatArray(std::string_view key) const;
    void SetStringArray(std::string_view key, const std::vector<std::string>& values,
                        const std::vector<std::string>* before = nullptr) const;
    std::vector<std::string> GetStringArray(std::string_view key) const;

    void SetVector2(std::string_view key, ch::Vec2 value) const;
    ch::Vec2 GetVector2(std::string_view key) const;
    void SetVector3(std::string_view key, ch::Vec3 value) const;
    ch::Vec3 GetVector3(std::string_view key) const;
    void SetQuaternion(std::string_view key, Quaternion value) const;
    Quaternion GetQuaternion(std::string_view key) const;

    // The boolean text rule: "true" / "false" in any case, surrounding blanks ignored;
    // false when the text is neither (ok, when given, tells which).
    static bool parseBoolText(std::string_view text, bool* ok = nullptr);

  private:
    ch::KeyValueStore* store_;
};
