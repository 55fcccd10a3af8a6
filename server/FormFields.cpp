/*
 * Splits URL-encoded text into fields and looks them up. parseUrlEncoded cuts at '&' and '=' first
 * and decodes the pieces after, so an escaped separator (%26, %3D) stays part of a name or value.
 * queryOf cuts the text to parse out of a request target.
 */
#include "server/FormFields.h"

namespace ch::server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
            continue;
        }
        // Both digits must exist: in "a%4" the '%' is copied as it is.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%41" gives 4 * 16 + 1 = 65, 'A'. The result is not decoded again: "%2541"
                // becomes "%41".
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

FieldList parseUrlEncoded(std::string_view text) {
    FieldList fields;
    size_t start = 0;
    // The last piece sets start to size() + 1, which ends the loop; start == size() is just an
    // empty piece after a final '&'.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            if (eq == std::string_view::npos) {
                fields.emplace_back(decode(piece), std::string());
            } else {
                // Only the first '=' separates: "a=b=c" is the field "a" with the value "b=c".
                fields.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return fields;
}

const std::string* findField(const FieldList& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        // Points into the list, so it holds only while the list lives unchanged.
        if (key == name) return &value;
    }
    return nullptr;
}

std::string_view queryOf(std::string_view target) {
    size_t q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    size_t hash = query.find('#');
    // A fragment is cut off: "/p?a=1#x" gives "a=1". The result is a view into target's text.
    return hash == std::string_view::npos ? query : query.substr(0, hash);
}

}  // namespace ch::server
