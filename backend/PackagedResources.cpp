/*
 * Finds the folder of packaged texts and reads a text from it by name. A read checks the name
 * first, then asks for the folder: the override if one is set, otherwise the result of a search
 * upwards from the executable, kept for the life of the process.
 */
#include "backend/PackagedResources.h"

#include <filesystem>
#include <system_error>

#include "storage/TextFile.h"

namespace ch {

namespace fs = std::filesystem;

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
    // The bound includes size() so that a trailing slash yields an empty last part: "a/" gives
    // "a", then "", and is refused.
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

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    return exe.parent_path().string();
}

std::string findPackagedResourceDir(const std::string& exeDir) {
    // When exeDir is "." its parent is empty, so the loop is skipped and the result is the
    // relative share/cubeharbor.
    const fs::path start = fs::path(exeDir).parent_path();
    fs::path dir = start;
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        const fs::path candidate = dir / "share" / "cubeharbor";
        std::error_code ec;
        if (fs::is_regular_file(candidate / "LocationData.json", ec))
            return candidate.lexically_normal().string();
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return (start / "share" / "cubeharbor").lexically_normal().string();
}

std::string packagedResourceDir() {
    if (!overrideDir().empty()) return overrideDir();
    // Searched once, even when nothing is found; the override is tested first on each call, so it
    // can still be set later.
    static const std::string found = findPackagedResourceDir(executableDir());
    return found;
}

void setPackagedResourceDir(std::string dir) {
    overrideDir() = std::move(dir);
}

std::optional<std::string> readPackagedText(std::string_view name) {
    if (!plainName(name)) return std::nullopt;
    const std::string base = packagedResourceDir() + "/" + std::string(name);
    // With both files present the .json one wins.
    for (const char* ext : {".json", ".txt"})
        if (auto text = readTextFile(base + ext)) return text;
    return std::nullopt;
}

}  // namespace ch
