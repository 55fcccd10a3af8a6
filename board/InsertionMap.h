// A map that keeps insertion order: replacing the value under an existing key keeps its
// place; removing a key and adding it again moves it to the end. Linear scans: the board
// never holds more than 60 entries.
#pragma once
#include <string>
#include <utility>
#include <vector>

template <class V>
class InsertionMap {
  public:
    using Entry = std::pair<std::string, V>;

    V* find(const std::string& key) {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    const V* find(const std::string& key) const {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    void set(const std::string& key, V value) {
        if (V* v = find(key)) {
            *v = std::move(value);
            return;
        }
        entries_.emplace_back(key, std::move(value));
    }
    bool erase(const std::string& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    // Removes every entry holding this value.
    int eraseValue(const V& value) {
        int n = 0;
        for (auto it = entries_.begin(); it != entries_.end();)
            if (it->second == value) {
                it = entries_.erase(it);
                ++n;
            } else {
                ++it;
            }
        return n;
    }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // A copy, for walks that may change the map.
    std::vector<Entry> snapshot() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};
