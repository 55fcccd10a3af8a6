#include "backend/PackagedResources.h"

#include "storage/TextFile.h"

#ifndef CH_RESOURCE_DIR
#define CH_RESOURCE_DIR "resources"
#endif

namespace ch {

namespace {

std::string& overrideDir() {
    static std::string dir;
    return dir;
}

// Resource names come from code, but a name is never allowed to leave the folder.
bool plainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string packagedResourceDir() {
    return overrideDir().empty() ? std::string(CH_RESOURCE_DIR) : overrideDir();
}

void setPackagedResourceDir(std::string dir) {
    overrideDir() = std::move(dir);
}

std::optional<std::string> readPackagedText(std::string_view name) {
    if (!plainName(name)) return std::nullopt;
    const std::string base = packagedResourceDir() + "/" + std::string(name);
    for (const char* ext : {".json", ".txt"})
        if (auto text = readTextFile(base + ext)) return text;
    return std::nullopt;
}

}  // namespace ch
