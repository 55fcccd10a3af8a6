/*
 * Appends attribution events to a file, one open and close per event. track() gets the text from
 * line() and adds the newline.
 */
#include "platform/attribution/FileAttribution.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace ch {

std::string FileAttribution::line(const AttributionEvent& event) {
    nlohmann::ordered_json j;
    j["kind"] = event.kind;
    j["token"] = event.token;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [name, value] : event.params) params[name] = value;
    j["params"] = params;
    // Invalid UTF-8 in an event becomes the replacement character here; the default handler would
    // throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FileAttribution::track(const AttributionEvent& event) {
    const std::string text = line(event) + "\n";
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    bool ok = file != nullptr;
    if (file) {
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose() stands first so that it runs even after a short write, and its result catches
        // buffered bytes that failed to reach the file.
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok && !warned_) {
        // The path only: event texts carry tokens, which never go to the log.
        Log::warn("attribution: cannot write to " + path_);
        warned_ = true;
    }
}

}  // namespace ch
