/*
 * Sorts, prints and classifies the raw slots of a key-value store. One logical value may be spread
 * over several slots whose names are the key plus a suffix, and the suffix helpers here are shared
 * by the code that detects encodings and the code that collects their slots, so the two agree on
 * the names. Detection looks at slot names and slot kinds, not at the contents. Nothing here
 * changes the store.
 */
#include "app/prefs/StoreListing.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace prefs {

namespace {

// A plain ASCII test that takes any char value, negative ones included, and does not depend on the
// locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the text quoted and escaped. The replace handler matters: with the default one, dump
// throws on bytes that are not valid UTF-8.
std::string jsonText(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string withSuffix(std::string_view key, std::string_view suffix) {
    std::string k(key);
    k += suffix;
    return k;
}

// Null for a kind that is not an array, so callers pass array kinds only; withSuffix cannot take a
// null suffix.
const char* arraySuffix(ValueKind kind) {
    switch (kind) {
        case ValueKind::IntArray:
            return "IntArray";
        case ValueKind::FloatArray:
            return "FloatArray";
        case ValueKind::StringArray:
            return "StringArray";
        default:
            return nullptr;
    }
}

std::vector<const char*> componentSuffixes(ValueKind kind) {
    switch (kind) {
        case ValueKind::Vector2:
            return {"Vector2X", "Vector2Y"};
        case ValueKind::Vector3:
            return {"Vector3X", "Vector3Y", "Vector3Z"};
        case ValueKind::Quaternion:
            return {"QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW"};
        default:
            return {};
    }
}

}  // namespace

// Compares digit runs without converting them, so a run of any length works and nothing overflows.
// Two keys tie only when they are identical, which gives sorting a consistent order.
bool keyBefore(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            // Skips leading zeros but leaves one digit, so "000" still counts as "0".
            size_t ia = i, jb = j;
            while (ia + 1 < ie && a[ia] == '0') ++ia;
            while (jb + 1 < je && b[jb] == '0') ++jb;
            // Without leading zeros the longer run is the larger number: in "k2" and "k10" the
            // lengths 1 and 2 decide. Runs of equal length compare as text, which gives the same
            // result as comparing their values.
            if (ie - ia != je - jb) return ie - ia < je - jb;
            if (int c = a.substr(ia, ie - ia).compare(b.substr(jb, je - jb)); c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        // Bytes are compared unsigned, so those from 0x80 up sort after ASCII even where char is
        // signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // At least one key is used up here, and it goes first: "list" before "list0". If both are,
    // they differ at most in leading zeros, and plain order puts "k02" before "k2".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

std::vector<ch::Slot> orderedSlots(const ch::KeyValueStore& store) {
    std::vector<ch::Slot> slots = store.slots();
    std::stable_sort(slots.begin(), slots.end(),
                     [](const ch::Slot& x, const ch::Slot& y) { return keyBefore(x.key, y.key); });
    return slots;
}

std::string slotsJson(const std::vector<ch::Slot>& slots) {
    std::string out = "{";
    for (size_t n = 0; n < slots.size(); ++n) {
        const ch::Slot& s = slots[n];
        std::string value;
        switch (s.kind) {
            case ch::SlotKind::Int:
                value = std::to_string(s.i);
                break;
            case ch::SlotKind::Float:
                // JSON has no notation for infinity or NaN.
                value = std::isfinite(s.f) ? StoreValueText::formatFloat(s.f) : "null";
                break;
            case ch::SlotKind::String:
                value = jsonText(s.s);
                break;
        }
        // The comma goes before each slot but the first, so none trails. The value is inserted as
        // it is, because a text was already quoted above.
        out += fmt::format("{}\n  {}: {{\"kind\": \"{}\", \"value\": {}}}", n ? "," : "",
                           jsonText(s.key), StoreValueText::slotKindName(s.kind), value);
    }
    out += slots.empty() ? "}\n" : "\n}\n";
    return out;
}

std::vector<ValueKind> storedKinds(const ch::KeyValueStore& store, std::string_view key) {
    std::vector<ValueKind> kinds;
    // A key has one slot of its own and so at most one of these three kinds; the suffixed
    // encodings below can exist beside it.
    const auto own = store.kindOf(key);
    if (own == ch::SlotKind::Int) kinds.push_back(ValueKind::Int);
    if (own == ch::SlotKind::Float) kinds.push_back(ValueKind::Float);
    if (own == ch::SlotKind::String) kinds.push_back(ValueKind::String);
    if (store.kindOf(withSuffix(key, "Bool")) == ch::SlotKind::String)
        kinds.push_back(ValueKind::Bool);
    for (ValueKind k : {ValueKind::IntArray, ValueKind::FloatArray, ValueKind::StringArray})
        if (store.kindOf(withSuffix(key, arraySuffix(k))) == ch::SlotKind::Int) kinds.push_back(k);
    for (ValueKind k : {ValueKind::Vector2, ValueKind::Vector3, ValueKind::Quaternion}) {
        // A missing component is tolerated, one of another kind is not: "posVector2X" alone as a
        // float makes "pos" a vector2, but not if "posVector2Y" is an int. The any flag is needed
        // because allFloat stays true when no component exists.
        bool any = false, allFloat = true;
        for (const char* suffix : componentSuffixes(k)) {
            const auto kind = store.kindOf(withSuffix(key, suffix));
            any = any || kind.has_value();
            allFloat = allFloat && (!kind || *kind == ch::SlotKind::Float);
        }
        if (any && allFloat) kinds.push_back(k);
    }
    return kinds;
}

std::string kindNames(const std::vector<ValueKind>& kinds) {
    std::string out;
    // Three kinds read "int, bool or intarray": the last gets " or ", those between get a comma.
    for (size_t i = 0; i < kinds.size(); ++i)
        out += fmt::format("{}{}", i == 0 ? "" : (i + 1 == kinds.size() ? " or " : ", "),
                           StoreValueText::kindName(kinds[i]));
    return out;
}

std::vector<std::string> slotsOf(const ch::KeyValueStore& store, std::string_view key,
                                 ValueKind kind) {
    std::vector<std::string> keys;
    // Lists only slots that exist, so an empty result means nothing is stored under this kind.
    auto keep = [&](std::string k) {
        if (store.hasKey(k)) keys.push_back(std::move(k));
    };
    switch (kind) {
        case ValueKind::Raw:
        case ValueKind::Int:
        case ValueKind::Float:
        case ValueKind::String:
            keep(std::string(key));
            break;
        case ValueKind::Bool:
            keep(withSuffix(key, "Bool"));
            break;
        case ValueKind::IntArray:
        case ValueKind::FloatArray:
        case ValueKind::StringArray: {
            // With "listIntArray" as the count, "listIntArray12" is an element and "listIntArrayX"
            // is not. The size test below keeps the count from being listed twice, since all_of is
            // true for an empty rest. Elements are found even when the count itself is missing.
            const std::string count = withSuffix(key, arraySuffix(kind));
            keep(count);
            // Elements are the count's key and a decimal index.
            for (const ch::Slot& s : store.slots())
                if (s.key.size() > count.size() && s.key.compare(0, count.size(), count) == 0 &&
                    std::all_of(s.key.begin() + static_cast<std::ptrdiff_t>(count.size()),
                                s.key.end(), isDigit))
                    keys.push_back(s.key);
            break;
        }
        case ValueKind::Vector2:
        case ValueKind::Vector3:
        case ValueKind::Quaternion:
            for (const char* suffix : componentSuffixes(kind)) keep(withSuffix(key, suffix));
            break;
    }
    return keys;
}

}  // namespace prefs
