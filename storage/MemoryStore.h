// The key-value store kept in memory: the store of unit tests and of runs that need no save.
#pragma once
#include <map>
#include <string>

#include "storage/KeyValueStore.h"

namespace ch {

class MemoryStore : public KeyValueStore {
  public:
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    int32_t getInt(std::string_view key) const override;
    float getFloat(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<Slot> slots() const override;
    size_t slotCount() const override { return slots_.size(); }
    std::optional<SlotKind> kindOf(std::string_view key) const override;

    // Number of commit() calls, so tests can see that the frame end reached the store.
    int commitCount() const { return commits_; }
    void commit() override { ++commits_; }
    std::optional<uint64_t> revision() const override { return revision_; }

  private:
    Slot& slotFor(std::string_view key, SlotKind kind);
    const Slot* find(std::string_view key, SlotKind kind) const;

    std::map<std::string, Slot, std::less<>> slots_;
    int commits_ = 0;
    uint64_t revision_ = 0;
};

}  // namespace ch
