// The chart library the report page inlines, taken from the system's copy at build time so
// that the page needs nothing else when opened.
#pragma once
#include <string_view>

// Empty when the build found no copy (the report then cannot be made).
std::string_view chartLibrary();
// Where the build took it from.
std::string_view chartLibraryOrigin();
