// Arbitrary bytes as the arguments of `cubeharbor-prefs set` (kind, key, values, separated
// by NUL bytes; the first byte puts a slot of some kind under the key beforehand): no crash;
// a refused write says why and leaves the store as it was; an accepted one reads back as
// the values given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "storage/StoreValueText.h"

namespace {

// Slots are compared position by position, so a change of order counts as a difference too. The
// float goes by its bytes: a NaN equals the same NaN, while 0 and -0 differ.
bool sameSlots(const std::vector<ch::Slot>& a, const std::vector<ch::Slot>& b) {
    if (a.size() != b.size()) return false;
    for (size_t n = 0; n < a.size(); ++n) {
        if (a[n].key != b[n].key || a[n].kind != b[n].kind || a[n].i != b[n].i ||
            std::memcmp(&a[n].f, &b[n].f, sizeof(float)) != 0 || a[n].s != b[n].s)
            return false;
    }
    return true;
}

// The value given and the value read back stand for the same stored value.
bool sameValue(ch::SlotKind kind, const std::string& given, const std::string& read) {
    // Numbers are compared after parsing, so two spellings of one value pass. A text that doesn't
    // parse fails the comparison, and strings must match exactly.
    if (kind == ch::SlotKind::Int) {
        int32_t a = 0, b = 0;
        return StoreValueText::parseInt(given, a) && StoreValueText::parseInt(read, b) && a == b;
    }
    if (kind == ch::SlotKind::Float) {
        float a = 0, b = 0;
        return StoreValueText::parseFloat(given, a) && StoreValueText::parseFloat(read, b) &&
               std::memcmp(&a, &b, sizeof a) == 0;
    }
    return given == read;
}

// The slot kind of one element, for kinds whose values are read back one for one. Bool and Raw
// fall to the default: the caller finishes Bool earlier and asks the store about Raw.
std::optional<ch::SlotKind> scalarSlot(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int:
        case ValueKind::IntArray:
            return ch::SlotKind::Int;
        case ValueKind::Float:
        case ValueKind::FloatArray:
        case ValueKind::Vector2:
        case ValueKind::Vector3:
        case ValueKind::Quaternion:
            return ch::SlotKind::Float;
        case ValueKind::String:
        case ValueKind::StringArray:
            return ch::SlotKind::String;
        default:
            return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Each NUL opens a new part, so the bytes a, NUL, NUL, b give "a", "" and "b": empty values
    // are tested too.
    std::vector<std::string> parts(1);
    for (size_t n = 1; n < size; ++n) {
        if (data[n] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[n]);
    }
    // Kind and key must both be there, which also keeps begin() + 2 within the vector; the value
    // list may still be empty.
    if (parts.size() < 2) return 0;
    const std::optional<ValueKind> kind = StoreValueText::parseKind(parts[0]);
    if (!kind) return 0;
    const std::string key = parts[1];
    const std::vector<std::string> values(parts.begin() + 2, parts.end());

    ch::MemoryStore store;
    SaveDataManger save(store);
    store.setString("other", "kept");
    // Remainder 0 adds no slot under the key. The others put one there, so the write also meets a
    // slot of the same or another kind.
    switch (data[0] % 4) {
        case 1:
            store.setInt(key, 7);
            break;
        case 2:
            store.setFloat(key, 0.5f);
            break;
        case 3:
            store.setString(key, "x");
            break;
    }
    // Taken after the slots above are set, since a refused write must leave exactly this state.
    const std::vector<ch::Slot> before = store.slots();
    const std::optional<ch::SlotKind> present = store.kindOf(key);
    std::string error;
    if (!StoreValueText::write(save, key, *kind, values, error)) {
        if (error.empty() || !sameSlots(before, store.slots())) std::abort();
        return 0;
    }
    if (!StoreValueText::isStored(save, key, *kind)) std::abort();
    if (store.getString("other") != "kept" && key != "other") std::abort();
    const auto read = StoreValueText::read(save, key, *kind, error);
    if (!read) std::abort();
    // Bool is checked apart because it reads back as "true" or "false", whatever spelling was
    // given. If a write without values were accepted, at(0) would throw and end the run as well.
    if (*kind == ValueKind::Bool) {
        bool ok = false;
        const bool b = SaveDataManger::parseBoolText(values.at(0), &ok);
        if (!ok || read->size() != 1 || (*read)[0] != (b ? "true" : "false")) std::abort();
        return 0;
    }
    std::optional<ch::SlotKind> slot = scalarSlot(*kind);
    // Raw names no slot kind of its own, so the store is asked after the write; a slot that was
    // there before must have kept its kind.
    if (*kind == ValueKind::Raw) slot = store.kindOf(key);
    if (!slot || read->size() != values.size()) std::abort();
    if (*kind == ValueKind::Raw && present && *slot != *present) std::abort();
    for (size_t n = 0; n < values.size(); ++n)
        if (!sameValue(*slot, values[n], (*read)[n])) std::abort();
    for (const ch::Slot& s : store.slots())
        if (StoreValueText::slotValueLine(s).find('\n') != std::string::npos) std::abort();
    return 0;
}
