// Arbitrary bytes as a form body or a request target for the reference server's decoder: no
// crash, no hang, and every field it finds can be found again by name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/FormFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ch::server::FieldList fields = ch::server::parseUrlEncoded(text);
    for (const auto& [name, value] : fields)
        if (!ch::server::findField(fields, name)) std::abort();
    ch::server::parseUrlEncoded(ch::server::queryOf(text));
    return 0;
}
