/*
 * Converts between command-line text and typed values in the save store. write checks the number
 * of values, parses them and only then calls a setter of SaveDataManger, so refused input stores
 * nothing; read turns the matching getter's result back into text, and isStored looks for the
 * slots a kind is kept in. Raw is resolved first, from the slot already present or, in a write,
 * from the look of the text, and then handled as int, float or string.
 */
#include "storage/StoreValueText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "storage/SaveDataManger.h"

namespace StoreValueText {

namespace {

struct KindName {
    ValueKind kind;
    const char* name;
};

// parseKind, kindName and kindList all walk this table, and its order is the order of the list
// shown to users. Raw is not in it: parseKind tests for that name itself and kindName falls back
// to it, so an enumerator missing here would be shown as "raw".
constexpr KindName kKinds[] = {
    {ValueKind::Int, "int"},
    {ValueKind::Float, "float"},
    {ValueKind::String, "string"},
    {ValueKind::Bool, "bool"},
    {ValueKind::IntArray, "intarray"},
    {ValueKind::FloatArray, "floatarray"},
    {ValueKind::StringArray, "stringarray"},
    {ValueKind::Vector2, "vector2"},
    {ValueKind::Vector3, "vector3"},
    {ValueKind::Quaternion, "quaternion"},
};

// How many values a kind takes: -1 for any number.
int valueCount(ValueKind kind) {
    switch (kind) {
        case ValueKind::IntArray:
        case ValueKind::FloatArray:
        case ValueKind::StringArray:
            // No count is checked then, so an empty array can be written too.
            return -1;
        case ValueKind::Vector2:
            return 2;
        case ValueKind::Vector3:
            return 3;
        case ValueKind::Quaternion:
            return 4;
        default:
            return 1;
    }
}

// Stops at the first bad text with out partly filled; write then drops that vector.
bool parseInts(const std::vector<std::string>& values, std::vector<int32_t>& out,
               std::string& error) {
    for (const auto& v : values) {
        int32_t i = 0;
        if (!parseInt(v, i)) {
            error = fmt::format("\"{}\" is not a 32-bit integer", v);
            return false;
        }
        out.push_back(i);
    }
    return true;
}

bool parseFloats(const std::vector<std::string>& values, std::vector<float>& out,
                 std::string& error) {
    for (const auto& v : values) {
        float f = 0;
        if (!parseFloat(v, f)) {
            error = fmt::format("\"{}\" is not a finite decimal number", v);
            return false;
        }
        out.push_back(f);
    }
    return true;
}

// A number's text that fits no slot: an integer beyond 32 bits, an overflowing decimal, nan
// or inf. Stored as text it would silently change kind, so a raw write refuses it.
bool numberThatFitsNoSlot(const std::string& text) {
    // Both parsers refuse a leading space but strtod below would skip it; leaving here lets " 12"
    // be stored as a string.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    int32_t i = 0;
    float f = 0;
    if (parseInt(text, i)) return false;
    // start is 1 for exactly one leading sign, as in "-3000000000"; "--5" gives 0 and then fails
    // the digit test.
    const size_t start = text.find_first_not_of("+-") == 1 ? 1 : 0;
    // This has to come before parseFloat: "3000000001" also reads as a float, which would hold
    // 3000000000.
    if (text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos)
        return true;  // an integer, but not a 32-bit one
    if (parseFloat(text, f)) return false;
    char* end = nullptr;
    // If strtod still uses up the whole text, it is a number that neither parser took: true for
    // "1e50" and "nan", false for "hello" and "12abc", which a raw write may store as strings.
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

std::vector<std::string> floatTexts(const std::vector<float>& values) {
    std::vector<std::string> out;
    for (float f : values) out.push_back(formatFloat(f));
    return out;
}

}  // namespace

std::optional<ValueKind> parseKind(std::string_view name) {
    if (name == "raw") return ValueKind::Raw;
    for (const auto& k : kKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

const char* kindName(ValueKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "raw";
}

std::string kindList() {
    std::string out;
    for (const auto& k : kKinds) out += fmt::format("{}{}", out.empty() ? "" : ", ", k.name);
    return out;
}

const char* slotKindName(ch::SlotKind kind) {
    switch (kind) {
        case ch::SlotKind::Int:
            return "int";
        case ch::SlotKind::Float:
            return "float";
        case ch::SlotKind::String:
            return "string";
    }
    return "string";
}

// Shortest text that reads back to the same float.
std::string formatFloat(float value) {
    return fmt::format("{}", value);
}

bool parseInt(std::string_view text, int32_t& out) {
    // from_chars takes a '-' but no '+', so a plus is cut off first; the next test refuses "+-5",
    // which would otherwise read as -5.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up. For "12abc" from_chars has already put 12 into out, so out
    // counts only after true.
    return ec == std::errc() && ptr == end;
}

bool parseFloat(std::string_view text, float& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    // strtof stops at the first character it cannot use, so "1.5x" ends early and is refused;
    // "1e50" comes back as infinity and fails isfinite. out is written only on success.
    float f = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(f) || (errno == ERANGE && f != 0))
        return false;
    out = f;
    return true;
}

bool write(const SaveDataManger& save, std::string_view key, ValueKind kind,
           const std::vector<std::string>& values, std::string& error) {
    if (key.empty()) {
        error = "the key is empty";
        return false;
    }
    // Checking the count first is what makes values.front() and the accesses v[0] to v[3] below
    // valid.
    const int want = valueCount(kind);
    if (want >= 0 && static_cast<int>(values.size()) != want) {
        if (values.empty())
            error = fmt::format("a value is missing: {} takes {}", kindName(kind),
                                want == 1 ? "one value" : fmt::format("{} values", want));
        else
            error = fmt::format("{} takes {} but {} were given", kindName(kind),
                                want == 1 ? "one value" : fmt::format("{} values", want),
                                values.size());
        return false;
    }
    switch (kind) {
        case ValueKind::Raw: {
            const std::string& v = values.front();
            int32_t i = 0;
            float f = 0;
            auto present = save.store().kindOf(key);
            // An existing slot keeps its kind: "42" written to a string slot stays text, and "1.5"
            // for an int slot is refused. For a new key int is tried before float, since "42"
            // would read as a float too.
            ch::SlotKind slot = present            ? *present
                                : parseInt(v, i)   ? ch::SlotKind::Int
                                : parseFloat(v, f) ? ch::SlotKind::Float
                                                   : ch::SlotKind::String;
            // An existing slot has settled the kind, so only a new key is tested. Without this
            // "3000000001" would go in as a float and "nan" as a string.
            if (!present && numberThatFitsNoSlot(v)) {
                error = fmt::format(
                    "\"{}\" fits neither a 32-bit integer nor a finite float; give --as KIND", v);
                return false;
            }
            // slot is a concrete kind by now, so write calls itself only once.
            if (slot == ch::SlotKind::Int) return write(save, key, ValueKind::Int, values, error);
            if (slot == ch::SlotKind::Float)
                return write(save, key, ValueKind::Float, values, error);
            return write(save, key, ValueKind::String, values, error);
        }
        case ValueKind::Int: {
            std::vector<int32_t> v;
            if (!parseInts(values, v, error)) return false;
            save.SetInt(key, v[0]);
            return true;
        }
        case ValueKind::Float: {
            std::vector<float> v;
            if (!parseFloats(values, v, error)) return false;
            save.SetFloat(key, v[0]);
            return true;
        }
        case ValueKind::String:
            save.SetString(key, values[0]);
            return true;
        case ValueKind::Bool: {
            bool ok = false;
            // ok tells a text that is no bool from one that means false; b alone could not.
            bool b = SaveDataManger::parseBoolText(values[0], &ok);
            if (!ok) {
                error = fmt::format("\"{}\" is not true or false", values[0]);
                return false;
            }
            save.SetBool(key, b);
            return true;
        }
        case ValueKind::IntArray: {
            std::vector<int32_t> v;
            if (!parseInts(values, v, error)) return false;
            save.SetIntArray(key, v);
            return true;
        }
        case ValueKind::FloatArray: {
            std::vector<float> v;
            if (!parseFloats(values, v, error)) return false;
            save.SetFloatArray(key, v);
            return true;
        }
        case ValueKind::StringArray:
            save.SetStringArray(key, values);
            return true;
        case ValueKind::Vector2:
        case ValueKind::Vector3:
        case ValueKind::Quaternion: {
            std::vector<float> v;
            if (!parseFloats(values, v, error)) return false;
            // valueCount has fixed v at 2, 3 or 4 numbers for these kinds, so each index used here
            // exists.
            if (kind == ValueKind::Vector2)
                save.SetVector2(key, {v[0], v[1]});
            else if (kind == ValueKind::Vector3)
                save.SetVector3(key, {v[0], v[1], v[2]});
            else
                save.SetQuaternion(key, {v[0], v[1], v[2], v[3]});
            return true;
        }
    }
    return false;
}

std::optional<std::vector<std::string>> read(const SaveDataManger& save, std::string_view key,
                                             ValueKind kind, std::string& error) {
    switch (kind) {
        case ValueKind::Raw: {
            // Raw looks only at the plain slot. A bool kept under "sound" lies in "soundBool", so
            // it is not found through "sound"; hence the hint at --as.
            auto present = save.store().kindOf(key);
            if (!present) {
                error =
                    fmt::format("no slot \"{}\" (give --as KIND to read an encoded value)", key);
                return std::nullopt;
            }
            if (*present == ch::SlotKind::Int) return read(save, key, ValueKind::Int, error);
            if (*present == ch::SlotKind::Float) return read(save, key, ValueKind::Float, error);
            return read(save, key, ValueKind::String, error);
        }
        case ValueKind::Int:
            // From here on a missing value is not reported and error is not touched: the getter's
            // result is passed on as it is. isStored answers whether there is a value.
            return std::vector<std::string>{std::to_string(save.GetInt(key))};
        case ValueKind::Float:
            return std::vector<std::string>{formatFloat(save.GetFloat(key))};
        case ValueKind::String:
            return std::vector<std::string>{save.GetString(key)};
        case ValueKind::Bool:
            return std::vector<std::string>{save.GetBool(key) ? "true" : "false"};
        case ValueKind::IntArray: {
            std::vector<std::string> out;
            for (int32_t i : save.GetIntArray(key)) out.push_back(std::to_string(i));
            return out;
        }
        case ValueKind::FloatArray:
            return floatTexts(save.GetFloatArray(key));
        case ValueKind::StringArray:
            return save.GetStringArray(key);
        case ValueKind::Vector2: {
            ch::Vec2 v = save.GetVector2(key);
            return floatTexts({v.x, v.y});
        }
        case ValueKind::Vector3: {
            ch::Vec3 v = save.GetVector3(key);
            return floatTexts({v.x, v.y, v.z});
        }
        case ValueKind::Quaternion: {
            Quaternion q = save.GetQuaternion(key);
            return floatTexts({q.x, q.y, q.z, q.w});
        }
    }
    return std::nullopt;
}

bool isStored(const SaveDataManger& save, std::string_view key, ValueKind kind) {
    const ch::KeyValueStore& store = save.store();
    // Slot names are the key plus a suffix: "pos" as a vector2 is looked up as "posVector2X" and
    // "posVector2Y". The suffixes must match the names SaveDataManger uses.
    auto has = [&](std::string_view suffix) {
        std::string k(key);
        k += suffix;
        return store.hasKey(k);
    };
    auto any = [&](std::initializer_list<std::string_view> suffixes) {
        for (std::string_view s : suffixes)
            if (has(s)) return true;
        return false;
    };
    switch (kind) {
        case ValueKind::Bool:
            return has("Bool");
        case ValueKind::IntArray:
            return has("IntArray");
        case ValueKind::FloatArray:
            return has("FloatArray");
        case ValueKind::StringArray:
            return has("StringArray");
        case ValueKind::Vector2:
            // One component is enough, so a vector with only some of its slots still counts as
            // stored.
            return any({"Vector2X", "Vector2Y"});
        case ValueKind::Vector3:
            return any({"Vector3X", "Vector3Y", "Vector3Z"});
        case ValueKind::Quaternion:
            return any({"QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW"});
        default:
            // The empty suffix leaves the key as it is. Only the slot's presence is asked, not its
            // kind, so a string slot answers true for Int as well.
            return has("");
    }
}

std::string slotValueLine(const ch::Slot& slot) {
    switch (slot.kind) {
        case ch::SlotKind::Int:
            return std::to_string(slot.i);
        case ch::SlotKind::Float:
            return formatFloat(slot.f);
        case ch::SlotKind::String:
            break;
    }
    std::string out;
    for (char c : slot.s) {
        switch (c) {
            // Escaping the backslash itself keeps the line unambiguous: a tab becomes \t, while a
            // backslash followed by a t becomes \\t.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace StoreValueText
