// A second start on a save in use asks the running game to bring its window to the front:
// a Unix socket beside the save's lock that only its owner may reach.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace ch {

class RaiseListener {
  public:
    static constexpr const char* kFileName = "cubeharbor.raise";

    // Listens in folder; nullptr (why in error) when the socket cannot be made. Only the
    // holder of the save's lock listens, so a socket a crashed game left is replaced.
    static std::unique_ptr<RaiseListener> listen(const std::string& folder, std::string& error);
    ~RaiseListener();
    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;

    // Answers the requests waiting, never blocking: raise() brings the window up, and the
    // asker is told whether it did. The number of requests answered.
    int answer(const std::function<bool()>& raise);

  private:
    RaiseListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// Asks the game on the save in folder to raise its window: true once it says it did; false
// (why in error) when none listens there or it does not answer within timeoutMs.
bool askToRaise(const std::string& folder, int timeoutMs, std::string& error);

}  // namespace ch
