// Arbitrary bytes as a script of the headless game: no crash, no hang; a refused script
// names a line of the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/cubeharbor/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ParsedScript parsed =
        parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed.error && parsed.error->text().empty()) std::abort();
    return 0;
}
