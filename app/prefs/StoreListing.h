// What the inspector lists and checks of a store: keys in the order a reader expects (an
// array's elements by index: 0, 1, 2, ..., 10), the whole store as JSON, and which encodings
// a key is stored under.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeyValueStore.h"
#include "storage/StoreValueText.h"

namespace prefs {

// Text order with runs of digits compared as numbers ("k2" before "k10"); keys that differ
// only in leading zeros keep their plain order.
bool keyBefore(std::string_view a, std::string_view b);
// Every slot, in keyBefore order.
std::vector<ch::Slot> orderedSlots(const ch::KeyValueStore& store);

// The slots as one JSON object, one slot a line: {"key": {"kind": "int", "value": 150}, ...}.
// Floats with the fewest digits that read back (null when not finite); a text that is not
// UTF-8 shows its stray bytes as U+FFFD.
std::string slotsJson(const std::vector<ch::Slot>& slots);

// The encodings key is stored under, each with the slots of the kinds it needs: "gold" as an
// int slot is int; "doneBool" a text slot makes "done" bool; a count slot "listIntArray"
// makes "list" intarray; vector and rotation components are float slots.
std::vector<ValueKind> storedKinds(const ch::KeyValueStore& store, std::string_view key);
// "int", "int or bool", ...
std::string kindNames(const std::vector<ValueKind>& kinds);

// The slots that hold key as kind (Raw: the key's own slot): for an array its count and
// every element slot, also those left past the count by a shorter array.
std::vector<std::string> slotsOf(const ch::KeyValueStore& store, std::string_view key,
                                 ValueKind kind);

}  // namespace prefs
