// The programs' log: every line goes to a file only its owner may read (with the time and a
// level mark), rotated so that it never takes more than two files of kMaxBytes; the terminal shows
// only warnings, or every line when verbose. Installed as the Log's sink while alive.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Log.h"

namespace ch {

class LogFile {
  public:
    static constexpr const char* kFileName = "cubeharbor.log";
    static constexpr size_t kMaxBytes = 2 * 1024 * 1024;
    // The terminal; stderr unless a test gives its own.
    using Terminal = std::function<void(std::string_view line)>;

    // path: the log file (its older half is path + ".1"). A file that cannot be opened
    // leaves the terminal as the only output (said there once).
    LogFile(std::string path, bool verbose, Terminal terminal = {}, size_t maxBytes = kMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void write(LogLevel level, std::string_view line);
    const std::string& path() const { return path_; }

  private:
    bool openFile();
    void rotate();

    std::string path_;
    bool verbose_;
    Terminal terminal_;
    size_t maxBytes_;
    std::FILE* file_ = nullptr;
    size_t size_ = 0;
    Log::LeveledSink previous_;
};

}  // namespace ch
