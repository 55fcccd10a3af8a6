// Arbitrary bytes as the reference server's command-line values, NUL-separated: --listen,
// --db (a file or a postgresql:// address) and the bytes of the --config-doc file. No crash;
// a listen value that reads has a host and a port in range; an address's password never
// shows in what is printed of it; a document the server accepts is served byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzTempDir.h"
#include "server/ListenAddress.h"
#include "server/ServerCore.h"
#include "server/ServerDatabase.h"
#include "storage/TextFile.h"

namespace {

using namespace ch::server;

const std::string& docPath() {
    static const std::string path = fuzzTempDir("chfuzz-options") + "/doc.json";
    return path;
}

// The target up to the end of its password, as libpq reads a URI: the credentials end at
// the first '@' before any '/', and the password follows the first ':' in them. Empty
// when there is no password.
std::string throughPassword(const std::string& target) {
    const size_t start = target.find("://");
    if (start == std::string::npos) return "";
    const size_t from = start + 3;
    const size_t stop = target.find_first_of("@/", from);
    if (stop == std::string::npos || target[stop] != '@') return "";
    const size_t colon = target.find(':', from);
    if (colon == std::string::npos || colon > stop || colon + 1 == stop) return "";
    return target.substr(0, stop + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t n = 0; n < size; ++n) {
        if (data[n] == 0 && parts.size() < 3)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[n]);
    }
    parts.resize(3);

    Listen listen;
    if (parseListen(parts[0], &listen)) {
        if (listen.host.empty() || listen.port < 0 || listen.port > 65535) std::abort();
    }

    const std::string& target = parts[1];
    const std::string shown = printableTarget(target);
    if (isPostgresTarget(target)) {
        const std::string credentials = throughPassword(target);
        if (!credentials.empty() && credentials.find(":***@") == std::string::npos &&
            shown.rfind(credentials, 0) == 0)
            std::abort();
    } else if (shown != target) {
        std::abort();  // a file name is shown as it is
    }

    {
        std::ofstream out(docPath(), std::ios::binary | std::ios::trunc);
        out << parts[2];
    }
    const std::optional<std::string> document = readTextFile(docPath());
    if (!document || *document != parts[2]) std::abort();
    if (nlohmann::json::accept(*document)) {
        ServerCoreConfig config;
        config.gameCodes = {"21007"};
        config.configDocument = *document;
        ServerCore core(config, nullptr);
        const Reply reply = core.config("gameCode=21007&channel=GooglePlay&version=0.1.0");
        if (reply.status != 200 || reply.body != *document) std::abort();
    }
    return 0;
}
