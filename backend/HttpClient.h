// The game's HTTP client: GET and form-encoded POST, finished requests reported from poll(),
// which the game calls once per frame on the main thread. Implementations never block.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ch {

struct HttpResponse {
    long status = 0;    // HTTP status; 0 when no reply arrived
    std::string error;  // network error, or the error status as text; empty on success
    std::string body;
    // A network error or an HTTP error status (400 and up).
    bool failed() const { return !error.empty() || status == 0 || status >= 400; }
};

// No reply the game reads comes near this (its documents are a few kilobytes); a larger one
// fails like a broken reply, and a client stops receiving it there.
inline constexpr size_t kMaxReplyBytes = size_t{1} << 20;
// The error text of a reply cut off at kMaxReplyBytes.
std::string replyTooLargeError();

// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
  public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    virtual void get(const std::string& url, Done done) = 0;
    virtual void postForm(const std::string& url, const FormFields& form, Done done) = 0;
    // Runs the completions of requests that have finished since the last poll.
    virtual void poll() = 0;
    virtual size_t inFlight() const = 0;
};

// Percent-encoding of a query or form value: unreserved characters stay, every other byte
// becomes %XX (so "&", "=", "+", spaces and non-ASCII bytes cannot change the query).
std::string urlEncode(std::string_view value);
// name=value pairs joined by "&", both sides encoded.
std::string formEncode(const FormFields& form);
// The address as the log may show it: the values of the query's player keys and device
// ids (randomKey, gaid, androidId, idfa) replaced by "(hidden)"; the rest unchanged.
std::string urlForLog(std::string_view url);
// The error text of an HTTP error status ("HTTP/1.1 404 Not Found").
std::string httpStatusError(long status);

}  // namespace ch
