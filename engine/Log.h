// The platform log: plain text lines, stderr unless a sink is installed (tests capture lines).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ch {

class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;
    static void write(std::string_view line);
    // Returns the previous sink; an empty sink means stderr.
    static Sink setSink(Sink sink);
};

// Collects every log line while alive (for tests).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;

  private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

}  // namespace ch
