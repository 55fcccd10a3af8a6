/*
 * Receives each Log line through the installed sink, stamps it and appends it to the file. write()
 * also passes lines to the terminal and calls rotate() when the next line would not fit.
 */
#include "platform/log/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include <fmt/format.h>

namespace ch {

namespace {
// The log may name the player's files and settings: only its owner reads it (0600).
std::FILE* openPrivate(const std::string& path, bool truncate) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, truncate ? "wb" : "ab");
    // Once fdopen() succeeds the FILE owns the descriptor; before that it must be closed here.
    if (!f) ::close(fd);
    return f;
}
}  // namespace

LogFile::LogFile(std::string path, bool verbose, Terminal terminal, size_t maxBytes)
    : path_(std::move(path)),
      verbose_(verbose),
      terminal_(std::move(terminal)),
      maxBytes_(maxBytes) {
    if (!terminal_) {
        terminal_ = [](std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        };
    }
    if (!openFile())
        terminal_(fmt::format("the log file {} cannot be written; the log goes here only", path_));
    // Installed last, since lines may reach write() from here on.
    previous_ = Log::setSink(
        Log::LeveledSink([this](LogLevel level, std::string_view line) { write(level, line); }));
}

LogFile::~LogFile() {
    // The old sink returns before the file closes, so no line is written to a closed file.
    Log::setSink(std::move(previous_));
    if (file_) std::fclose(file_);
}

bool LogFile::openFile() {
    file_ = openPrivate(path_, false);
    if (!file_) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    // Counting what earlier runs wrote keeps the limit across restarts.
    size_ = ec ? 0 : static_cast<size_t>(size);
    return true;
}

// The current file becomes the older half (replacing the one before) and a new one begins.
void LogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    if (!openFile()) return;
    if (ec) {
        // Cannot rotate: start the file again rather than grow it past the limit.
        std::fclose(file_);
        file_ = openPrivate(path_, true);
        size_ = 0;
    }
}

void LogFile::write(LogLevel level, std::string_view line) {
    if (verbose_ || level == LogLevel::Warning) terminal_(line);
    if (!file_) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string text =
        fmt::format("{} {} {}\n", stamp, level == LogLevel::Warning ? "W" : "I", line);
    // With a limit of 100, 90 bytes held and a line of 20, the file rotates first. An empty file
    // takes a line of any length.
    if (size_ > 0 && size_ + text.size() > maxBytes_) rotate();
    // rotate() leaves file_ null when it cannot open a new file.
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    // Flushed per line, so a crash of the program keeps what was logged.
    std::fflush(file_);
    size_ += text.size();
}

}  // namespace ch
