#include "platform/web/FetchHttpClient.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>
#include <vector>

// clang-format off
// The page keeps each request's outcome until the game takes it: the status (0 when no reply
// came), the body's bytes and an error text.
EM_JS(int, ch_fetch_start, (const char* method, const char* url, const char* body, int maxBytes), {
    const box = Module.chFetch || (Module.chFetch = {next : 1, requests : new Map()});
    const id = box.next++;
    const entry = {done : false, status : 0, body : null, error : "", tooLarge : false};
    box.requests.set(id, entry);
    const init = {method : UTF8ToString(method), cache : "no-store", redirect : "follow"};
    if (init.method === "POST") {
        init.body = UTF8ToString(body);
        init.headers = {"Content-Type" : "application/x-www-form-urlencoded"};
    }
    fetch(UTF8ToString(url), init)
        .then(function(reply) {
            return reply.arrayBuffer().then(function(bytes) {
                entry.status = reply.status;
                if (bytes.byteLength > maxBytes)
                    entry.tooLarge = true;
                else
                    entry.body = new Uint8Array(bytes);
            });
        })
        .catch(function(e) { entry.error = "network: " + (e && e.message ? e.message : e); })
        .finally(function() { entry.done = true; });
    return id;
});

// 1 when the request has ended: status and the body (malloc'd; the caller frees) or the error
// (malloc'd), or tooLarge, are filled in and the page forgets the request. 0 while it runs.
EM_JS(int, ch_fetch_take,
      (int id, int* status, char** body, int* length, char** error, int* tooLarge), {
          const box = Module.chFetch;
          const entry = box && box.requests.get(id);
          if (!entry) return 1;
          if (!entry.done) return 0;
          box.requests.delete(id);
          HEAP32[status >> 2] = entry.status;
          HEAP32[length >> 2] = 0;
          HEAP32[tooLarge >> 2] = entry.tooLarge ? 1 : 0;
          HEAP32[body >> 2] = 0;
          HEAP32[error >> 2] = entry.error ? allocateUTF8(entry.error) : 0;
          if (entry.body && entry.body.length) {
              const ptr = _malloc(entry.body.length);
              HEAPU8.set(entry.body, ptr);
              HEAP32[body >> 2] = ptr;
              HEAP32[length >> 2] = entry.body.length;
          }
          return 1;
      });

// A request the game no longer wants: its outcome is dropped when it comes.
EM_JS(void, ch_fetch_forget, (int id), {
    if (Module.chFetch) Module.chFetch.requests.delete(id);
});
// clang-format on

namespace ch {

FetchHttpClient::~FetchHttpClient() {
    for (const auto& [id, done] : requests_) ch_fetch_forget(id);
}

void FetchHttpClient::start(const char* method, const std::string& url, const std::string& body,
                            Done done) {
    const int id =
        ch_fetch_start(method, url.c_str(), body.c_str(), static_cast<int>(kMaxReplyBytes));
    requests_.emplace(id, std::move(done));
}

void FetchHttpClient::get(const std::string& url, Done done) {
    start("GET", url, "", std::move(done));
}

void FetchHttpClient::postForm(const std::string& url, const FormFields& form, Done done) {
    start("POST", url, formEncode(form), std::move(done));
}

void FetchHttpClient::poll() {
    // Collect first: a completion may start new requests.
    std::vector<std::pair<Done, HttpResponse>> finished;
    for (auto it = requests_.begin(); it != requests_.end();) {
        int status = 0, length = 0, tooLarge = 0;
        char* body = nullptr;
        char* error = nullptr;
        if (!ch_fetch_take(it->first, &status, &body, &length, &error, &tooLarge)) {
            ++it;
            continue;
        }
        HttpResponse response;
        response.status = status;
        if (tooLarge) {
            response.error = replyTooLargeError();
        } else if (error) {
            response.error = error;
            response.status = 0;
        } else {
            if (body) response.body.assign(body, static_cast<size_t>(length));
            if (status >= 400) response.error = httpStatusError(status);
            if (status == 0) response.error = "network: no reply";
        }
        std::free(body);
        std::free(error);
        finished.emplace_back(std::move(it->second), std::move(response));
        it = requests_.erase(it);
    }
    for (auto& [done, response] : finished)
        if (done) done(response);
}

}  // namespace ch
