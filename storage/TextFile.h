// Whole text files read into memory (settings, configuration documents, resources).
#pragma once
#include <optional>
#include <string>

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readTextFile(const std::string& path);
