// Arbitrary bytes into the configuration readers: no crash, no hang, and whatever reads as a
// document reads back equal after being written out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/ConfigRecords.h"

namespace {

template <typename Read, typename Write>
void roundTrip(std::string_view text, Read read, Write write) {
    auto first = read(text);
    if (!first) return;
    auto second = read(write(*first));
    if (!second || !(*second == *first)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = readConfigDocument(text);
    if (doc) {
        auto again = readConfigDocument(writeRootData(doc->root));
        if (!again || !(*again == *doc)) std::abort();
    }
    roundTrip(text, readInit, writeInit);
    roundTrip(text, readPackageList, writePackageList);
    roundTrip(text, readDailyBonusList, writeDailyBonusList);
    roundTrip(text, readServerUserData, writeServerUserData);
    parseConfigInt(text);
    parseConfigDecimal(text);
    return 0;
}
