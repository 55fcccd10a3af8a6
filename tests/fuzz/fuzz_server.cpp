// Arbitrary bytes sent as a client's connection to the reference server, the real one
// (HTTP front, request routing, the four endpoints and the health check, over an SQLite
// database): no crash; whatever comes back is an HTTP answer; the server keeps answering
// others.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzNet.h"
#include "FuzzTempDir.h"
#include "server/HttpService.h"
#include "server/ServerCore.h"
#include "server/ServerDatabase.h"

namespace {

using namespace ch::server;

struct Server {
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<ServerCore> core;
    std::unique_ptr<HttpService> http;
    int port = -1;
};

// Made once and never taken down: libFuzzer ends the process with it running.
Server& server() {
    static Server* s = [] {
        auto* made = new Server;
        const std::string dir = fuzzTempDir("chfuzz-server");
        std::string error;
        made->db = openServerDatabase(dir + "/server.db", true, 2, &error);
        if (!made->db) std::abort();
        ServerCoreConfig config;
        config.gameCodes = {"21007"};
        config.configDocument = R"({"code":0,"data":{"Init":{"interval":"30"}}})";
        made->core = std::make_unique<ServerCore>(config, made->db.get());
        made->core->clock = [] { return std::string("2026-12-25T16:00:00.000Z"); };
        HttpOptions options;
        options.threads = 2;
        options.maxPerAddress = 0;
        options.requestTimeoutSeconds = 1;
        options.corsOrigins = {"https://play.example.com"};
        made->http = std::make_unique<HttpService>(made->core.get(), options);
        made->port = made->http->start("127.0.0.1", 0, &error);
        if (made->port < 0) std::abort();
        return made;
    }();
    return *s;
}

// The health check, answered in full before the server closes.
bool healthy() {
    const int fd = fuzznet::connectTo(server().port);
    if (fd < 0) return false;
    fuzznet::sendAll(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    bool timedOut = false;
    const std::string reply = fuzznet::readToEnd(fd, 1 << 16, &timedOut);
    close(fd);
    return !timedOut && reply.rfind("HTTP/1.1 200", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static unsigned runs = 0;
    // The server keeps a half-closed connection until its time-out, so the client does not
    // wait for the close: it takes what comes back within a moment, then resets the
    // connection (which the server must bear at any point too). A server that stops answering fails
    // the health check.
    // A busy machine (or the server at its connection limit) can leave a connect unanswered
    // for a while; a server that accepts nothing for half a minute has stopped.
    int fd = -1;
    for (int attempt = 0; attempt < 6 && fd < 0; ++attempt) fd = fuzznet::connectTo(server().port);
    if (fd < 0) std::abort();
    fuzznet::resetOnClose(fd);
    fuzznet::sendAll(fd, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string reply = fuzznet::readForAWhile(fd, 10, 3, 1 << 20);
    close(fd);
    if (!reply.empty() && reply.rfind("HTTP/1.", 0) != 0) std::abort();
    if (++runs % 64 == 0 && !healthy()) std::abort();
    return 0;
}
