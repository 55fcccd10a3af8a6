/*
 * Keeps the slots in a sorted map and answers typed reads from it. The setters write through
 * slotFor, which resets the slot to the wanted kind before the value goes in; the typed getters
 * read through find, which treats a slot of another kind as absent. Writes and deletions raise the
 * revision, so a reader that compares it knows when to read again.
 */
#include "storage/MemoryStore.h"

namespace ch {

Slot& MemoryStore::slotFor(std::string_view key, SlotKind kind) {
    // Raised before the value is stored and even when the same value is written again, so a new
    // number does not prove new content.
    ++revision_;
    auto it = slots_.find(key);
    if (it == slots_.end()) it = slots_.emplace(std::string(key), Slot{}).first;
    // A key holds one value of one kind: writing another kind replaces it.
    it->second = Slot{};
    it->second.key = it->first;
    it->second.kind = kind;
    return it->second;
}

const Slot* MemoryStore::find(std::string_view key, SlotKind kind) const {
    auto it = slots_.find(key);
    if (it == slots_.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

void MemoryStore::setInt(std::string_view key, int32_t value) {
    slotFor(key, SlotKind::Int).i = value;
}

void MemoryStore::setFloat(std::string_view key, float value) {
    slotFor(key, SlotKind::Float).f = value;
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
    slotFor(key, SlotKind::String).s = std::string(value);
}

int32_t MemoryStore::getInt(std::string_view key) const {
    const Slot* s = find(key, SlotKind::Int);
    return s ? s->i : 0;
}

float MemoryStore::getFloat(std::string_view key) const {
    const Slot* s = find(key, SlotKind::Float);
    return s ? s->f : 0.0f;
}

std::string MemoryStore::getString(std::string_view key) const {
    const Slot* s = find(key, SlotKind::String);
    return s ? s->s : std::string();
}

// True for a slot of any kind: a key that holds text is present here, though getInt on it gives 0.
bool MemoryStore::hasKey(std::string_view key) const {
    return slots_.find(key) != slots_.end();
}

void MemoryStore::deleteKey(std::string_view key) {
    auto it = slots_.find(key);
    if (it != slots_.end()) slots_.erase(it);
    ++revision_;
}

std::optional<SlotKind> MemoryStore::kindOf(std::string_view key) const {
    auto it = slots_.find(key);
    if (it == slots_.end()) return std::nullopt;
    return it->second.kind;
}

void MemoryStore::deleteAll() {
    slots_.clear();
    ++revision_;
}

std::vector<Slot> MemoryStore::slots() const {
    std::vector<Slot> out;
    out.reserve(slots_.size());
    // The map's order gives the sorting by key that the interface promises.
    for (const auto& [key, slot] : slots_) out.push_back(slot);
    return out;
}

}  // namespace ch
