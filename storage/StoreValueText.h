// Stored values as command-line text, for the store inspector and the script runner: value
// kinds by name, values parsed for a kind (all checked before anything is written), and
// values read through SaveDataManger formatted back as text.
//
// Kinds: raw (the slot as it is), int, float, string, bool, intarray, floatarray,
// stringarray, vector2, vector3, quaternion. Floats are written with the fewest digits that
// read back to the same float.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/KeyValueStore.h"
#include "storage/SaveDataManger.h"

enum class ValueKind {
    Raw,
    Int,
    Float,
    String,
    Bool,
    IntArray,
    FloatArray,
    StringArray,
    Vector2,
    Vector3,
    Quaternion
};

namespace StoreValueText {

std::optional<ValueKind> parseKind(std::string_view name);
const char* kindName(ValueKind kind);
// "int, float, string, bool, intarray, ..." for help and error texts.
std::string kindList();

const char* slotKindName(ch::SlotKind kind);
std::string formatFloat(float value);
bool parseInt(std::string_view text, int32_t& out);
bool parseFloat(std::string_view text, float& out);

// Writes values under key as kind through save. Without a kind
// (Raw): one value into a plain slot, of the slot's present kind when the key exists, else
// int if it reads as one, else float, else string. Nothing is written unless every value
// parses; then false and a message.
bool write(const SaveDataManger& save, std::string_view key, ValueKind kind,
           const std::vector<std::string>& values, std::string& error);

// Reads key as kind: one text per value (one for a scalar, one per element or component).
// Raw reads the plain slot and fails when there is none.
std::optional<std::vector<std::string>> read(const SaveDataManger& save, std::string_view key,
                                             ValueKind kind, std::string& error);

// Whether key holds a value of kind: its slot (Raw and the scalars), its "Bool" slot, its
// count slot (arrays) or any of its component slots (vectors, rotations).
bool isStored(const SaveDataManger& save, std::string_view key, ValueKind kind);

// A slot's value as one line: text with '\\', tab, CR and LF escaped as \\ \t \r \n.
std::string slotValueLine(const ch::Slot& slot);

}  // namespace StoreValueText
