#include "server/HttpService.h"

#include <chrono>

#include <fmt/format.h>
#include <httplib.h>

namespace ch::server {
namespace {

// Request paths come from the client: keep a log line on one line.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
    }
    return out;
}

std::mutex logMutex;

}  // namespace

HttpService::HttpService(ServerCore* core, int delayMs, size_t maxBodyBytes)
    : core_(core), delayMs_(delayMs), http_(std::make_unique<httplib::Server>()) {
    http_->set_payload_max_length(maxBodyBytes);
    // Delayed answers hold a worker each; keep enough for the others.
    http_->new_task_queue = [] { return new httplib::ThreadPool(16); };

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply = core_->handle(req.method, req.path, req.target, req.body,
                                    req.get_header_value("Content-Type"));
        delay();
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    };
    http_->Get(".*", handler);
    // POST bodies are read here rather than by the library, which would refuse any form body
    // over 8 KiB (a limit fixed when the library was built) and parse it into a map that loses
    // the field order.
    http_->Post(".*", [this, maxBodyBytes](const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& reader) {
        Reply reply;
        if (req.is_multipart_form_data()) {
            reply = errorReply(415, "expected a body of type application/x-www-form-urlencoded");
            res.set_header("Connection", "close");
        } else {
            std::string body;
            bool tooLarge = false;
            bool read = reader([&](const char* data, size_t length) {
                if (body.size() + length > maxBodyBytes) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, length);
                return true;
            });
            if (tooLarge || res.status == 413) {
                reply =
                    errorReply(413, fmt::format("request body larger than {} bytes", maxBodyBytes));
                res.set_header("Connection", "close");
            } else if (!read) {
                reply = errorReply(400, "could not read the request body");
                res.set_header("Connection", "close");
            } else {
                reply = core_->handle(req.method, req.path, req.target, body,
                                      req.get_header_value("Content-Type"));
            }
        }
        delay();
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    });

    // Errors raised by the library itself (oversized body, bad request line) get the same
    // envelope as ours.
    http_->set_error_handler([this](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        std::string_view reason = "bad request";
        if (res.status == 404) reason = "no such path";
        if (res.status == 413) reason = "request body too large";
        if (res.status == 414) reason = "request target too long";
        delay();
        res.set_content(envelope(res.status, reason), "application/json");
    });
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::lock_guard<std::mutex> guard(logMutex);
        fmt::print(stderr, "{} {} {}\n", printable(req.method), printable(req.path), res.status);
    });
}

HttpService::~HttpService() = default;

int HttpService::bind(const std::string& host, int port) {
    if (port == 0) return http_->bind_to_any_port(host);
    return http_->bind_to_port(host, port) ? port : -1;
}

bool HttpService::run() {
    return http_->listen_after_bind();
}

void HttpService::stop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    http_->stop();
}

void HttpService::delay() {
    if (delayMs_ <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait_for(lock, std::chrono::milliseconds(delayMs_), [this] { return stopping_; });
}

}  // namespace ch::server
