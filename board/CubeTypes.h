// The cube's pending step and the board's broadcast to every cube.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "board/Location.h"

enum class CubeStepType { WAIT = 0, MOVEDOWN = 1, MERGETO = 2 };

struct CubeStepAction {
    CubeStepType type = CubeStepType::WAIT;
    Location target_location;
};

enum class CubeDelegateType { ADD = 0, GAMEOVER = 1, KNIFESKILL = 2 };

// Listeners are called in the order they subscribed; one that unsubscribes during a
// broadcast is not called any more.
class CubeDelegate {
  public:
    using Handler = std::function<void(CubeDelegateType)>;
    uint64_t subscribe(Handler h) {
        entries_.push_back({++nextId_, std::move(h)});
        return nextId_;
    }
    void unsubscribe(uint64_t id) {
        for (auto& e : entries_)
            if (e.id == id) e.id = 0;
    }
    void broadcast(CubeDelegateType type) {
        ++depth_;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id != 0) {
                auto h = entries_[i].handler;
                h(type);
            }
        if (--depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    }
    size_t count() const {
        size_t n = 0;
        for (auto& e : entries_) n += e.id != 0;
        return n;
    }

  private:
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    int depth_ = 0;
};
