/*
 * Turns each message into one bounded line and hands it to the installed sink, or to stderr when
 * there is none. Both short forms go through the levelled write, which is where cleaning happens.
 * The sink is one process-wide slot; replacing it returns the old one, which lets a capture put it
 * back when it ends.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

namespace ch {

namespace {
Log::LeveledSink& currentSink() {
    static Log::LeveledSink sink;
    return sink;
}
}  // namespace

std::string Log::clean(std::string_view line) {
    std::string out;
    out.reserve(std::min(line.size(), kMaxLineBytes) + 16);
    size_t i = 0;
    for (; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // Cut before a character that would pass the limit (never inside a UTF-8 sequence).
        if (out.size() >= kMaxLineBytes && (c & 0xC0) != 0x80) break;
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    // For 1200 plain letters, 1000 are kept and the note says 200 bytes more.
    if (i < line.size()) out += fmt::format("... ({} bytes more)", line.size() - i);
    return out;
}

void Log::write(std::string_view line) {
    write(LogLevel::Info, line);
}

void Log::warn(std::string_view line) {
    write(LogLevel::Warning, line);
}

void Log::write(LogLevel level, std::string_view raw) {
    const std::string line = clean(raw);
    auto& sink = currentSink();
    if (sink) {
        sink(level, line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

Log::LeveledSink Log::setSink(Sink sink) {
    // Wrapping an empty function would give a sink that tests as set and throws when called.
    if (!sink) return setSink(LeveledSink{});
    return setSink(
        LeveledSink([sink = std::move(sink)](LogLevel, std::string_view line) { sink(line); }));
}

Log::LeveledSink Log::setSink(LeveledSink sink) {
    LeveledSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the capture must stay in place while installed.
    previous_ = Log::setSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order, or an older sink replaces a live one.
    Log::setSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace ch
