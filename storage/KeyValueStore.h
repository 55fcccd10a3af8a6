// The player's key-value store: per key one integer, 32-bit float or text slot.
// A key that was never written (or holds another kind) reads as 0, 0.0 or "".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ch {

enum class SlotKind { Int, Float, String };

struct Slot {
    std::string key;
    SlotKind kind;
    int32_t i = 0;
    float f = 0;
    std::string s;
};

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual std::string getString(std::string_view key) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    // Every slot, sorted by key.
    virtual std::vector<Slot> slots() const = 0;
    // How many slots the store holds.
    virtual size_t slotCount() const { return slots().size(); }
    // The kind of the key's slot; none when the key was never written.
    virtual std::optional<SlotKind> kindOf(std::string_view key) const {
        for (const Slot& s : slots())
            if (s.key == key) return s.kind;
        return std::nullopt;
    }
    // Makes the writes so far durable (a no-op in memory). Called at the end of every frame,
    // on quit and when the program goes to the background.
    virtual void commit() {}
    // Writes that could not be made durable yet (their commit failed and is retried).
    virtual bool unsaved() const { return false; }
    // A number that changes with every change of what the store holds, so a reader can keep a
    // value it asks every frame; none when this store does not count (then read every time).
    virtual std::optional<uint64_t> revision() const { return std::nullopt; }
};

}  // namespace ch
