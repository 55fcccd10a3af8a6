// One game per save: an exclusive lock (flock) on a file in the data folder, held as long as
// the program runs. The system lets go of it when the process ends, however it ends, so a
// crash never leaves a stale lock behind.
#pragma once
#include <memory>
#include <string>

namespace ch {

class SaveLock {
  public:
    static constexpr const char* kFileName = "cubeharbor.lock";

    struct Taken {
        std::unique_ptr<SaveLock> lock;  // none: busy, or the lock file could not be used
        bool busy = false;               // another process holds it
        long holder = 0;                 // that process's id, when it wrote one
        std::string error;               // why there is no lock (busy or not)
    };
    // Takes the lock of the save in folder without waiting.
    static Taken take(const std::string& folder);

    struct Holder {
        bool busy = false;  // a process holds the lock
        long pid = 0;       // that process's id, when it wrote one
    };
    // Whether a game holds the save in folder, for a tool that only reads it: makes no file
    // and leaves the lock as it found it.
    static Holder heldBy(const std::string& folder);

    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    explicit SaveLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace ch
