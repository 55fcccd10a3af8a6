/*
 * Resolves a font family and style to a file path and remembers the answer for the process.
 * findFont guards the cache and calls lookUp on a miss, which weighs the answer of bestMatch
 * against the packaged path.
 */
#include "platform/sdl/FontFiles.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#include <strings.h>
#endif

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace ch {

namespace {

#ifndef __EMSCRIPTEN__
// fontconfig's best face for the family and style: its file, and whether the family is the
// one asked for (fontconfig always answers with something).
std::pair<std::string, bool> bestMatch(const std::string& family, const std::string& style) {
    std::pair<std::string, bool> out{"", false};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* found = nullptr;
        // The strings fetched here belong to match, so they are copied or compared before it is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            out.first = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
            out.second = strcasecmp(reinterpret_cast<const char*>(found), family.c_str()) == 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}
#endif

std::string lookUp(const std::string& family, const std::string& style,
                   const std::string& packaged) {
#ifdef __EMSCRIPTEN__
    (void)family;
    (void)style;
    return packaged;
#else
    const auto [file, exact] = bestMatch(family, style);
    // An exact family wins, then an existing packaged file, then the nearest face. With no face at
    // all the packaged path is returned even if it does not exist.
    if (exact && !file.empty()) return file;
    std::error_code ec;
    if (std::filesystem::exists(packaged, ec) || file.empty()) return packaged;
    return file;
#endif
}

}  // namespace

std::string findFont(const std::string& family, const std::string& style,
                     const std::string& packaged) {
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, std::string> found;
    // The lock is held during the lookup as well, so two threads asking for the same pair do not
    // both search.
    std::lock_guard<std::mutex> hold(lock);
    // The packaged path is not part of the key: the first call for a pair settles the answer for
    // later ones.
    const auto key = std::make_pair(family, style);
    if (auto it = found.find(key); it != found.end()) return it->second;
    return found[key] = lookUp(family, style, packaged);
}

}  // namespace ch
