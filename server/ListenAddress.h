// The server's --listen value, HOST:PORT (an IPv6 host in brackets), read strictly.
#pragma once

#include <string>

namespace ch::server {

struct Listen {
    std::string host;
    int port = 0;
};

// False, with out untouched, for anything but a host and a port from 0 to 65535.
bool parseListen(const std::string& text, Listen* out);

}  // namespace ch::server
