// One line per answered request on stderr, in the common log format that log tools read:
//   127.0.0.1 - - [24/Dec/2026:00:52:50 +0000] "POST /api/client/log HTTP/1.1" 200 22
// The query is left out: login queries carry the players' keys and device ids.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ch::server {

struct AccessEntry {
    std::string_view peer;
    std::string_view method;
    std::string_view target;  // the query, if any, is dropped
    std::string_view version;
    int status = 0;
    size_t bytes = 0;
};

// The line for one entry, with its line break. Bytes below 0x20 and DEL become '?', and
// '"' becomes '\'', so a client's path cannot forge or break a line.
std::string accessLine(const AccessEntry& entry, long long unixSeconds);

// Writes accessLine for now to stderr; safe from any thread.
void writeAccessLine(const AccessEntry& entry);

}  // namespace ch::server
