// The engine's table of "one instance" slots, one per type, in the order the types first
// registered. It holds objects the engine does not own: managers (see OneInstance.h) and the
// few things the game hands its managers, such as its back-end context.
#pragma once
#include <vector>

namespace ch {

class Instances {
  public:
    template <class T>
    T* get() const {
        for (const Slot& s : slots_)
            if (s.type == key<T>()) return static_cast<T*>(s.object);
        return nullptr;
    }
    // Replaces the object in T's slot.
    template <class T>
    void set(T* object) {
        for (Slot& s : slots_)
            if (s.type == key<T>()) {
                s.object = object;
                return;
            }
        slots_.push_back({key<T>(), object});
    }
    // Empties T's slot when it still holds this object (a newer one stays).
    template <class T>
    void clear(const T* object) {
        for (Slot& s : slots_)
            if (s.type == key<T>() && s.object == object) s.object = nullptr;
    }

  private:
    struct Slot {
        const void* type;
        void* object;
    };
    template <class T>
    static const void* key() {
        static const char tag = 0;
        return &tag;
    }
    std::vector<Slot> slots_;
};

}  // namespace ch
