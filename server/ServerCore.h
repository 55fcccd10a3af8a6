// The four endpoints of the back end and its health check as plain functions from a request
// to a reply, so that the HTTP front and in-process tests share one implementation.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ServerDatabase.h"

namespace ch::server {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

struct ServerCoreConfig {
    std::vector<std::string> gameCodes;
    std::string configDocument;  // served verbatim
    size_t maxBodyBytes = 64 * 1024;
};

class ServerCore {
  public:
    ServerCore(ServerCoreConfig config, ServerDatabase* db);

    // Routes one request. target is the raw request target ("/path?query"). arrival is when
    // the request began to arrive (see arrive()); without one it is stamped now.
    Reply handle(std::string_view method, std::string_view path, std::string_view target,
                 std::string_view body, std::string_view contentType,
                 const Arrival* arrival = nullptr);

    // Stamps a request as it begins to arrive: the receive time and an order that rises
    // strictly with each call, safe from any thread.
    Arrival arrive();

    Reply login(std::string_view query);
    Reply config(std::string_view query);
    Reply log(std::string_view body, std::string_view contentType, const Arrival& arrival);
    Reply log(std::string_view body, std::string_view contentType) {
        return log(body, contentType, arrive());
    }
    Reply progress(std::string_view body, std::string_view contentType, const Arrival& arrival);
    // A payout request: stored once per request id, answered with its id.
    Reply payout(std::string_view body, std::string_view contentType, const Arrival& arrival);
    Reply progress(std::string_view body, std::string_view contentType) {
        return progress(body, contentType, arrive());
    }
    // 200 when the database answers a query, else 503.
    Reply health();

    // Receive times come from here; tests may fix it.
    std::function<std::string()> clock;

  private:
    bool knownGameCode(std::string_view code) const;
    // An error reply when a required field is absent or the game code is unknown.
    bool checkFields(const FieldList& fields, const std::vector<const char*>& required,
                     Reply* error) const;
    bool checkForm(std::string_view body, std::string_view contentType, Reply* error) const;

    ServerCoreConfig config_;
    ServerDatabase* db_;
    std::atomic<int64_t> lastOrder_{0};
};

// The reply envelope used for every answer but the configuration document.
std::string envelope(int code, std::string_view msg);
Reply errorReply(int status, std::string_view reason);

// The current time in UTC, "2024-05-01T12:30:00.123Z".
std::string utcNow();

}  // namespace ch::server
