// The platform log: plain text lines, stderr unless a sink is installed (tests capture lines).
// Every line is made safe first: control bytes are escaped (\n, \r, \t, \xNN), so one call
// is one line, and a line is cut at kMaxLineBytes (on a character boundary, with a note of
// what was left out), so a huge reply cannot flood the log. Other bytes pass unchanged
// (UTF-8 texts stay byte-exact).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ch {

// Info: what the game does (addresses, replies, its own texts); the log file keeps it.
// Warning: something failed and the player may need to know; the terminal shows it too.
enum class LogLevel { Info, Warning };

class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;
    using LeveledSink = std::function<void(LogLevel level, std::string_view line)>;
    static constexpr size_t kMaxLineBytes = 1000;
    static void write(std::string_view line);  // at Info
    static void warn(std::string_view line);
    static void write(LogLevel level, std::string_view line);
    // The line as it is written.
    static std::string clean(std::string_view line);
    // Return the previous sink; an empty sink means stderr.
    static LeveledSink setSink(Sink sink);
    static LeveledSink setSink(LeveledSink sink);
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
    Log::LeveledSink previous_;
};

}  // namespace ch
