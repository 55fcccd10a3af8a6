/*
 * Runs HTTP requests on one curl multi handle and hands each result to its callback. start() sets
 * up an easy handle for both get() and postForm() and files its Request in the map. Each poll()
 * then moves the transfers on, turns ended ones into responses, frees them, and calls their
 * callbacks last. Nothing advances between polls, so the owner must keep calling poll() while
 * inFlight() is above zero.
 */
#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <vector>

namespace ch {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct CurlHttpClient::Impl {
    struct Request {
        CURL* easy = nullptr;
        std::string body;
        bool tooLarge = false;
        std::string postData;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        Done done;
    };
    // Stops the transfer (a write error) once the reply would pass kMaxReplyBytes.
    static size_t collect(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<Request*>(user);
        const size_t n = size * count;
        // This counts bytes as they arrive, so it also stops a reply whose length was not
        // announced. A reply of exactly kMaxReplyBytes still passes.
        if (request->body.size() + n > kMaxReplyBytes) {
            request->tooLarge = true;
            return 0;
        }
        request->body.append(data, n);
        return n;
    }

    CURLM* multi = nullptr;
    // Keyed by the easy handle; the map keeps each Request in place.
    std::map<CURL*, std::unique_ptr<Request>> requests;

    // Shared by both request kinds: a null postData makes a GET, anything else a POST.
    void start(const std::string& url, const std::string* postData, Done done) {
        auto request = std::make_unique<Request>();
        request->done = std::move(done);
        CURL* easy = curl_easy_init();
        request->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        // curl keeps this raw pointer for the whole transfer. Moving the unique_ptr into the map
        // below leaves the Request at the same address.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
        // Ends the transfer early when the server announces too large a size; collect() covers the
        // other replies.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        if (postData) {
            // curl does not copy POSTFIELDS, so the form text must live in the Request until the
            // transfer ends; the caller's string is gone sooner.
            request->postData = *postData;
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->postData.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE,
                             static_cast<long>(request->postData.size()));
        }
        curl_multi_add_handle(multi, easy);
        requests[easy] = std::move(request);
    }
};

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    // Easy handles leave the multi handle before either is freed, the order curl asks for.
    // Requests still running are dropped without calling their callbacks.
    for (auto& [easy, request] : impl_->requests) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(impl_->multi);
}

void CurlHttpClient::get(const std::string& url, Done done) {
    impl_->start(url, nullptr, std::move(done));
}

void CurlHttpClient::postForm(const std::string& url, const FormFields& form, Done done) {
    const std::string data = formEncode(form);
    impl_->start(url, &data, std::move(done));
}

// poll() takes a request out of the map before its callback runs, so a callback no longer sees its
// own request counted here.
size_t CurlHttpClient::inFlight() const {
    return impl_->requests.size();
}

void CurlHttpClient::poll() {
    if (impl_->requests.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    // Collect first: a completion may start new requests.
    std::vector<std::pair<Done, HttpResponse>> finished;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        auto it = impl_->requests.find(easy);
        if (it == impl_->requests.end()) continue;
        Impl::Request& request = *it->second;
        HttpResponse response;
        // tooLarge is tested first because a stop by collect() reaches this point as a plain write
        // error, which would hide the real reason.
        if (request.tooLarge || msg->data.result == CURLE_FILESIZE_EXCEEDED) {
            response.error = replyTooLargeError();
        } else if (msg->data.result != CURLE_OK) {
            response.error =
                request.errorBuffer[0] ? request.errorBuffer : curl_easy_strerror(msg->data.result);
        } else {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = std::move(request.body);
            // An HTTP error such as 404 still keeps its body beside the error text.
            if (response.status >= 400) response.error = httpStatusError(response.status);
            // curl can take a status line it cannot read for a reply without a status.
            if (response.status == 0) response.error = "the reply has no HTTP status";
        }
        finished.emplace_back(std::move(request.done), std::move(response));
        // Removing the handle invalidates msg, so its result is read above. The Request is erased
        // last because curl holds pointers into it until the cleanup.
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        impl_->requests.erase(it);
    }
    for (auto& [done, response] : finished)
        if (done) done(response);
}

}  // namespace ch
