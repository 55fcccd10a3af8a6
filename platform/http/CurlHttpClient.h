// The HTTP client over libcurl's multi interface: requests run inside curl without threads;
// poll() (once per frame) lets curl do what is ready without waiting and then runs the
// completions of finished requests on the calling thread. HTTPS peers are verified.
#pragma once
#include <memory>

#include "backend/HttpClient.h"

namespace ch {

class CurlHttpClient : public HttpClient {
  public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void get(const std::string& url, Done done) override;
    void postForm(const std::string& url, const FormFields& form, Done done) override;
    void poll() override;
    size_t inFlight() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ch
