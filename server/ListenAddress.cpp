/*
 * Splits the text at its last colon, so the colons of a bracketed IPv6 host stay in the host:
 * "[::1]:8080" gives "::1" and 8080.
 */
#include "server/ListenAddress.h"

namespace ch::server {

bool parseListen(const std::string& text, Listen* out) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string port = text.substr(colon + 1);
    // Digits only, five at most, so std::stoi cannot throw; 99999 passes here and fails the range
    // check.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    int value = std::stoi(port);
    if (value > 65535 || host.empty()) return false;
    out->host = host;
    out->port = value;
    return true;
}

}  // namespace ch::server
