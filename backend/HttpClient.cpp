/*
 * Builds and masks the text that goes with HTTP requests: encoded values, form bodies, loggable
 * addresses and error texts. These are free functions without shared state; formEncode relies on
 * urlEncode for both sides of a pair.
 */
#include "backend/HttpClient.h"

#include <fmt/format.h>

namespace ch {

// Bytes are read as unsigned so that those above 0x7F format as two hex digits: a space gives %20,
// and the UTF-8 letter é gives %C3%A9.
std::string urlEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Copies the address up to "?", then walks the pairs between "&" signs: "u?v=1&gaid=xy" becomes
// "u?v=1&gaid=(hidden)".
std::string urlForLog(std::string_view url) {
    const size_t query = url.find('?');
    if (query == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, query + 1));
    for (size_t start = query + 1;;) {
        const size_t amp = url.find('&', start);
        const std::string_view pair =
            url.substr(start, amp == std::string_view::npos ? amp : amp - start);
        const size_t eq = pair.find('=');
        // Without "=" eq is npos, so the whole pair counts as the name.
        const std::string_view name = pair.substr(0, eq);
        const bool secret =
            name == "randomKey" || name == "gaid" || name == "androidId" || name == "idfa";
        // An empty value stays as it is, so the log still shows that the id was missing.
        if (secret && eq != std::string_view::npos && eq + 1 < pair.size()) {
            out += name;
            out += "=(hidden)";
        } else {
            out += pair;
        }
        if (amp == std::string_view::npos) break;
        out += '&';
        start = amp + 1;
    }
    return out;
}

std::string formEncode(const FormFields& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        // After one pair the text holds at least "=", so even an empty name and value get their
        // separator.
        if (!out.empty()) out.push_back('&');
        out += urlEncode(name);
        out.push_back('=');
        out += urlEncode(value);
    }
    return out;
}

std::string httpStatusError(long status) {
    const char* reason = "";
    switch (status) {
        case 400:
            reason = " Bad Request";
            break;
        case 401:
            reason = " Unauthorized";
            break;
        case 403:
            reason = " Forbidden";
            break;
        case 404:
            reason = " Not Found";
            break;
        case 500:
            reason = " Internal Server Error";
            break;
        case 502:
            reason = " Bad Gateway";
            break;
        case 503:
            reason = " Service Unavailable";
            break;
        default:
            break;
    }
    // A status not listed above gives the number alone, as in "HTTP/1.1 418".
    return fmt::format("HTTP/1.1 {}{}", status, reason);
}

}  // namespace ch

namespace ch {

std::string replyTooLargeError() {
    return "the reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
}

}  // namespace ch
