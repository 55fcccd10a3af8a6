// The game's stored values: static operations over the process's current key-value store,
// adding the encodings for booleans, arrays, vectors and rotations. Nothing is cached here;
// every call goes to the store.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "storage/KeyValueStore.h"

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Quaternion&) const = default;
};

class SaveDataManger {
  public:
    // The store every call below uses. Until one is set (or after setStore(nullptr)) a
    // process-wide in-memory store stands in, so an unwired test never crashes.
    static void setStore(ch::KeyValueStore* store);
    static ch::KeyValueStore& store();

    // Installs a store for a scope and puts the previous one back when it ends.
    class StoreScope {
      public:
        explicit StoreScope(ch::KeyValueStore* store);
        ~StoreScope();
        StoreScope(const StoreScope&) = delete;
        StoreScope& operator=(const StoreScope&) = delete;

      private:
        ch::KeyValueStore* previous_;
    };

    static void SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key);
    static void SetInt(std::string_view key, int32_t value);
    static int32_t GetInt(std::string_view key);

    // With before (what the array held at its last write), only the slots that change are
    // written; the store holds the same slots either way.
    static void SetIntArray(std::string_view key, const std::vector<int32_t>& values,
                            const std::vector<int32_t>* before = nullptr);
    static std::vector<int32_t> GetIntArray(std::string_view key);
    static void SetFloatArray(std::string_view key, const std::vector<float>& values);
    static std::vector<float> GetFloatArray(std::string_view key);
    static void SetStringArray(std::string_view key, const std::vector<std::string>& values,
                               const std::vector<std::string>* before = nullptr);
    static std::vector<std::string> GetStringArray(std::string_view key);

    static void SetVector2(std::string_view key, ch::Vec2 value);
    static ch::Vec2 GetVector2(std::string_view key);
    static void SetVector3(std::string_view key, ch::Vec3 value);
    static ch::Vec3 GetVector3(std::string_view key);
    static void SetQuaternion(std::string_view key, Quaternion value);
    static Quaternion GetQuaternion(std::string_view key);

    // The boolean text rule: "true" / "false" in any case, surrounding blanks ignored;
    // false when the text is neither (ok, when given, tells which).
    static bool parseBoolText(std::string_view text, bool* ok = nullptr);
};
