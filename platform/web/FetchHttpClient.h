// The HTTP client of the browser build, over the page's Fetch API: a request runs in the
// browser while the game goes on; poll() (once per frame) runs the completions of requests
// that have finished, on the main thread, like the desktop's client. Cross-origin back ends
// must allow the page's origin (CORS).
#pragma once
#include <map>

#include "backend/HttpClient.h"

namespace ch {

class FetchHttpClient : public HttpClient {
  public:
    FetchHttpClient() = default;
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void get(const std::string& url, Done done) override;
    void postForm(const std::string& url, const FormFields& form, Done done) override;
    void poll() override;
    size_t inFlight() const override { return requests_.size(); }

  private:
    void start(const char* method, const std::string& url, const std::string& body, Done done);
    std::map<int, Done> requests_;  // by the page's request id, in the order they started
};

}  // namespace ch
