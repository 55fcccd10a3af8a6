/*
 * Maps each game value to one or more slots of a key-value store by adding a suffix to the key.
 * Integers, floats and texts go under the bare key; booleans become text, vectors and rotations
 * take one float slot per component, and arrays take one slot per element plus a count. The handle
 * holds just a pointer to the store, which of looks up in the engine's instances, so give must
 * have run first. Each getter must build the same slot names as its setter, or the value reads
 * back as zero, false or empty.
 */
#include "storage/SaveDataManger.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

std::string join(std::string_view key, std::string_view suffix) {
    std::string k(key);
    k += suffix;
    return k;
}

// Key "a", suffix "IntArray" and index 2 give "aIntArray2"; the count sits under "aIntArray"
// itself.
std::string element(std::string_view key, std::string_view suffix, size_t index) {
    std::string k = join(key, suffix);
    k += std::to_string(index);
    return k;
}

// Elements first, in index order, then the count: a reader that sees the count sees them all.
// Elements beyond a shorter new array stay behind and are never read.
// With `before` (what the array held at its last write), only the slots that change are
// written: the store ends up holding the same slots.
template <class T, class Set>
void writeArray(ch::KeyValueStore& s, std::string_view key, std::string_view suffix,
                const std::vector<T>& values, Set set, const std::vector<T>* before = nullptr) {
    // With before {1, 2, 3} and values {1, 5}, only element 1 is written here, then the count
    // becomes 2, and the old 3 stays in its slot unread. before must match what the store holds,
    // or a skipped slot keeps a stale value.
    for (size_t i = 0; i < values.size(); ++i)
        if (!before || i >= before->size() || (*before)[i] != values[i])
            set(s, element(key, suffix, i), values[i]);
    // Without before, an empty array still writes a count of 0, which is what makes a longer old
    // array read as empty.
    if (!before || before->size() != values.size())
        s.setInt(join(key, suffix), static_cast<int32_t>(values.size()));
}

// Counts up to this are read as they stand (missing elements read as 0); above it the store
// must hold at least that many slots, or the count is damage and the array reads as empty.
constexpr int32_t kCountReadUnchecked = 1024;

template <class T, class Get>
std::vector<T> readArray(const ch::KeyValueStore& s, std::string_view key, std::string_view suffix,
                         Get get) {
    const std::string countKey = join(key, suffix);
    int32_t count = s.getInt(countKey);
    std::vector<T> out;
    // Covers a key that was never written, whose count reads as 0, and a negative count, which the
    // casts to size_t below would turn into a huge number.
    if (count <= 0) return out;
    if (count > kCountReadUnchecked) {
        // Asked for large counts only, because a store that keeps the default slotCount builds its
        // whole slot list to answer.
        const size_t held = s.slotCount();
        // A sound array of 2000 elements fills 2001 slots with its count and passes. A damaged
        // count of 2000000000 stops here, before the reserve and the loop would act on it.
        if (static_cast<size_t>(count) > held) {
            ch::Log::warn(fmt::format(
                "save store: the stored list {} counts {} elements, more than the store's {} "
                "values; it reads as empty",
                countKey, count, held));
            return out;
        }
    }
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out.push_back(get(s, element(key, suffix, i)));
    return out;
}

bool isBlank(char c) {
    // The cast is needed because isspace is undefined for negative char values. A zero byte counts
    // as blank too.
    return std::isspace(static_cast<unsigned char>(c)) || c == '\0';
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

SaveDataManger SaveDataManger::of(const ch::Engine& engine) {
    // The lookup runs on each call, while a handle made earlier keeps the store it was built with.
    ch::KeyValueStore* given = engine.instances().get<ch::KeyValueStore>();
    if (!given) {
        ch::Log::warn("save store: this engine was given no store");
        std::abort();
    }
    return SaveDataManger(*given);
}

void SaveDataManger::give(ch::Engine& engine, ch::KeyValueStore* store) {
    engine.instances().set<ch::KeyValueStore>(store);
}

bool SaveDataManger::parseBoolText(std::string_view text, bool* ok) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // The text " TRUE " has been trimmed to "TRUE" and matches. Text that is neither word returns
    // false just as "false" does, so only ok tells them apart.
    bool isTrue = equalsIgnoreCase(text, "true");
    bool parsed = isTrue || equalsIgnoreCase(text, "false");
    if (ok) *ok = parsed;
    return isTrue;
}

void SaveDataManger::SetBool(std::string_view key, bool value) const {
    // SetBool("x", true) stores the text "True" under "xBool", so a boolean does not clash with a
    // plain value under "x".
    store_->setString(join(key, "Bool"), value ? "True" : "False");
}

bool SaveDataManger::GetBool(std::string_view key) const {
    // A missing slot gives empty text, which parses as neither word and so reads as false.
    return parseBoolText(store_->getString(join(key, "Bool")));
}

void SaveDataManger::SetString(std::string_view key, std::string_view value) const {
    // Texts, floats and integers share the bare key, and a key holds one kind, so writing one kind
    // replaces another stored under the same name.
    store_->setString(key, value);
}

std::string SaveDataManger::GetString(std::string_view key) const {
    return store_->getString(key);
}

void SaveDataManger::SetFloat(std::string_view key, float value) const {
    store_->setFloat(key, value);
}

float SaveDataManger::GetFloat(std::string_view key) const {
    return store_->getFloat(key);
}

void SaveDataManger::SetInt(std::string_view key, int32_t value) const {
    store_->setInt(key, value);
}

int32_t SaveDataManger::GetInt(std::string_view key) const {
    return store_->getInt(key);
}

void SaveDataManger::SetIntArray(std::string_view key, const std::vector<int32_t>& values,
                                 const std::vector<int32_t>* before) const {
    // The count takes the plain key plus "IntArray", so a SetInt on that full name would overwrite
    // it.
    writeArray(
        *store_, key, "IntArray", values,
        [](ch::KeyValueStore& s, const std::string& k, int32_t v) { s.setInt(k, v); }, before);
}

std::vector<int32_t> SaveDataManger::GetIntArray(std::string_view key) const {
    return readArray<int32_t>(
        *store_, key, "IntArray",
        [](const ch::KeyValueStore& s, const std::string& k) { return s.getInt(k); });
}

void SaveDataManger::SetFloatArray(std::string_view key, const std::vector<float>& values) const {
    // No before is passed, so each call writes the whole array and its count.
    writeArray(*store_, key, "FloatArray", values,
               [](ch::KeyValueStore& s, const std::string& k, float v) { s.setFloat(k, v); });
}

std::vector<float> SaveDataManger::GetFloatArray(std::string_view key) const {
    return readArray<float>(
        *store_, key, "FloatArray",
        [](const ch::KeyValueStore& s, const std::string& k) { return s.getFloat(k); });
}

void SaveDataManger::SetStringArray(std::string_view key, const std::vector<std::string>& values,
                                    const std::vector<std::string>* before) const {
    // With before, elements are compared as whole texts, and an unchanged one costs no write.
    writeArray(
        *store_, key, "StringArray", values,
        [](ch::KeyValueStore& s, const std::string& k, const std::string& v) { s.setString(k, v); },
        before);
}

std::vector<std::string> SaveDataManger::GetStringArray(std::string_view key) const {
    return readArray<std::string>(
        *store_, key, "StringArray",
        [](const ch::KeyValueStore& s, const std::string& k) { return s.getString(k); });
}

void SaveDataManger::SetVector2(std::string_view key, ch::Vec2 value) const {
    store_->setFloat(join(key, "Vector2X"), value.x);
    store_->setFloat(join(key, "Vector2Y"), value.y);
}

ch::Vec2 SaveDataManger::GetVector2(std::string_view key) const {
    // Each component is read on its own and a missing one is 0, so an unknown key gives (0, 0).
    return {store_->getFloat(join(key, "Vector2X")), store_->getFloat(join(key, "Vector2Y"))};
}

void SaveDataManger::SetVector3(std::string_view key, ch::Vec3 value) const {
    // These suffixes differ from the Vector2 ones, so one key can hold both a 2D and a 3D value.
    store_->setFloat(join(key, "Vector3X"), value.x);
    store_->setFloat(join(key, "Vector3Y"), value.y);
    store_->setFloat(join(key, "Vector3Z"), value.z);
}

ch::Vec3 SaveDataManger::GetVector3(std::string_view key) const {
    return {store_->getFloat(join(key, "Vector3X")), store_->getFloat(join(key, "Vector3Y")),
            store_->getFloat(join(key, "Vector3Z"))};
}

void SaveDataManger::SetQuaternion(std::string_view key, Quaternion value) const {
    store_->setFloat(join(key, "QuaternionX"), value.x);
    store_->setFloat(join(key, "QuaternionY"), value.y);
    store_->setFloat(join(key, "QuaternionZ"), value.z);
    store_->setFloat(join(key, "QuaternionW"), value.w);
}

Quaternion SaveDataManger::GetQuaternion(std::string_view key) const {
    // An unknown key gives four zeros, which is not the identity rotation, as that has w = 1.
    return {store_->getFloat(join(key, "QuaternionX")), store_->getFloat(join(key, "QuaternionY")),
            store_->getFloat(join(key, "QuaternionZ")), store_->getFloat(join(key, "QuaternionW"))};
}
