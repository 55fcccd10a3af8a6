// The economy's change notices: the channel the screens listen on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kinds/DataType.h"

// Listeners run synchronously, in the order they were added.
class GameDataManagerDelegate {
  public:
    using Listener = std::function<void(DataType, const std::string&)>;
    uint64_t add(Listener l) {
        listeners_.push_back({++nextId_, std::move(l)});
        return nextId_;
    }
    void remove(uint64_t id) {
        for (auto& e : listeners_)
            if (e.id == id) e.id = 0;
    }
    void operator()(DataType type, const std::string& text) {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].id) {
                auto l = listeners_[i].fn;
                l(type, text);
            }
    }

  private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    uint64_t nextId_ = 0;
};
