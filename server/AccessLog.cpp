/*
 * Turns an answered request into one line of text and sends it to stderr. writeAccessLine reads
 * the clock and hands the time to accessLine, which does no output itself, so the same entry and
 * time give the same line. The text fields of the entry go through appendPrintable on their way
 * in.
 */
#include "server/AccessLog.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace ch::server {
namespace {

void appendPrintable(std::string& out, std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are kept.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out.push_back('?');
        } else if (c == '"') {
            out.push_back('\'');
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

std::string accessLine(const AccessEntry& entry, long long unixSeconds) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // Fills our own tm, as gmtime's shared buffer could be overwritten by another thread. UTC
    // matches the fixed +0000.
    gmtime_r(&seconds, &tm);
    std::string line;
    line.reserve(128);
    appendPrintable(line, entry.peer.empty() ? std::string_view("-") : entry.peer);
    // tm_mon counts from 0, which suits the table, and tm_year from 1900: 126 prints as 2026.
    line += fmt::format(" - - [{:02}/{}/{:04}:{:02}:{:02}:{:02} +0000] \"", tm.tm_mday,
                        kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    appendPrintable(line, entry.method);
    line.push_back(' ');
    // Kept short enough for one atomic write.
    std::string_view path = entry.target.substr(0, entry.target.find('?'));
    appendPrintable(line, path.substr(0, 2000));
    line.push_back(' ');
    appendPrintable(line, entry.version);
    line += fmt::format("\" {} {}\n", entry.status, entry.bytes);
    return line;
}

void writeAccessLine(const AccessEntry& entry) {
    using namespace std::chrono;
    long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    std::string line = accessLine(entry, now);
    // One write per line: lines from several threads never interleave.
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

}  // namespace ch::server
