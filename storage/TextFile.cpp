/*
 * Copies a file's bytes unchanged into a string; an empty file gives an empty string, not nothing.
 */
#include "storage/TextFile.h"

#include <fstream>
#include <sstream>

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}
