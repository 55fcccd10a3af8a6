// A scripted HTTP client: replies chosen by the first rule whose text occurs in the URL,
// delivered from poll() once their delay in engine time has passed. Records every request.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "backend/HttpClient.h"

// Plays the server in tests: add() records a request and picks its reply at once from the rules,
// and poll() hands that reply to the callback when engine time has reached it. A rule therefore
// has to be there before the request is made, and a request that matches none gets a network
// error. Nothing is delivered without poll(), and time comes from the function given at
// construction. RecordingAttribution, at the end, does the same recording for attribution events.
class FakeHttpClient : public ch::HttpClient {
  public:
    struct Reply {
        // Not explicit, so that tests can write a reply as a braced list such as {200, body, "",
        // 5.0}.
        Reply(long status = 200, std::string body = {}, std::string error = {}, double delay = 0)
            : status(status), body(std::move(body)), error(std::move(error)), delay(delay) {}
        long status;
        std::string body;
        std::string error;  // a network error when set (status is then 0)
        double delay;
    };
    struct Request {
        std::string method, url;
        ch::FormFields form;
        double at = 0;
    };

    explicit FakeHttpClient(std::function<double()> now) : now_(std::move(now)) {}

    // Rules are tried in the order they were added, so a narrow text belongs before a wider one
    // that also occurs in its URL.
    void on(std::string urlPart, Reply reply) { rules_.push_back({std::move(urlPart), reply}); }
    static Reply networkError() { return {0, "", "Couldn't connect to server", 0}; }

    void get(const std::string& url, Done done) override { add("GET", url, {}, std::move(done)); }
    void postForm(const std::string& url, const ch::FormFields& form, Done done) override {
        add("POST", url, form, std::move(done));
    }
    void poll() override {
        // Due replies are taken out before any callback runs. A callback may send a new request,
        // which would grow pending_ during the walk over it; such a request waits for the next
        // poll(), even without a delay.
        std::vector<Done> due;
        std::vector<ch::HttpResponse> responses;
        for (auto it = pending_.begin(); it != pending_.end();) {
            // The margin lets a reply through when summed frame times fall just short of its time.
            if (it->dueAt <= now_() + 1e-9) {
                due.push_back(std::move(it->done));
                responses.push_back(it->response);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        for (size_t i = 0; i < due.size(); ++i) due[i](responses[i]);
    }
    size_t inFlight() const override { return pending_.size(); }

    std::vector<Request> requests;
    std::vector<Request> requestsTo(const std::string& urlPart) const {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.url.find(urlPart) != std::string::npos) out.push_back(r);
        return out;
    }

  private:
    struct Pending {
        double dueAt;
        ch::HttpResponse response;
        Done done;
    };
    void add(const char* method, const std::string& url, const ch::FormFields& form, Done done) {
        requests.push_back({method, url, form, now_()});
        Reply reply = networkError();
        for (const auto& [part, r] : rules_)
            if (url.find(part) != std::string::npos) {
                reply = r;
                break;
            }
        // A network error forces the status to 0, whatever the reply says.
        ch::HttpResponse response{reply.error.empty() ? reply.status : 0, reply.error, reply.body};
        // A status of 400 or more counts as an error too, but keeps its status and body: {500,
        // text} arrives with all three set.
        if (response.error.empty() && response.status >= 400)
            response.error = ch::httpStatusError(response.status);
        pending_.push_back({now_() + reply.delay, response, std::move(done)});
    }
    std::function<double()> now_;
    std::vector<std::pair<std::string, Reply>> rules_;
    std::vector<Pending> pending_;
};

// Records every attribution event.
#include "backend/AttributionService.h"
class RecordingAttribution : public ch::AttributionService {
  public:
    void track(const ch::AttributionEvent& event) override { events.push_back(event); }
    std::vector<ch::AttributionEvent> events;
};
