/*
 * Tracks each request in a list from issue to outcome. HttpGet and HttpPost store the callbacks
 * under a fresh id and hand the client a completion that knows only that id; update polls the
 * client, and the completion takes the entry out and calls one of its callbacks. Ids come from one
 * counter for both lists.
 */
#include "backend/NetWorkManager.h"

#include "backend/BackendContext.h"
#include "engine/Log.h"

namespace {

// A reply past the size limit fails as a broken one would, whichever client brought it.
bool failed(const ch::HttpResponse& r) {
    // The limit itself is still accepted: 1048576 bytes pass, one more fails.
    return r.failed() || r.body.size() > ch::kMaxReplyBytes;
}

std::string errorText(const ch::HttpResponse& r) {
    // The client's own error text goes first; the size is named only when there is none.
    if (r.error.empty() && r.body.size() > ch::kMaxReplyBytes) return ch::replyTooLargeError();
    return r.error.empty() ? ch::httpStatusError(r.status) : r.error;
}

}  // namespace

void NetWorkManager::onDestroy() {
    // This is the only owning pointer, as completions hold weak ones, so they all see it expired
    // from here on.
    alive_.reset();
    MonoSingleton::onDestroy();
}

ch::HttpClient* NetWorkManager::client() const {
    return client_ ? client_ : BackendContext::of(engine()).http;
}

void NetWorkManager::update(float) {
    if (ch::HttpClient* c = client()) c->poll();
}

// Moves the entry out and erases it before any callback runs. A callback may therefore issue new
// requests, which can reallocate the list, and the counts no longer include the finished one.
template <class List>
auto NetWorkManager::take(List& list, uint64_t id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            auto entry = std::move(*it);
            list.erase(it);
            return std::optional(std::move(entry));
        }
    }
    return std::optional<typename List::value_type>();
}

void NetWorkManager::HttpGet(const std::string& url,
                             std::function<void(const ch::HttpResponse&)> success,
                             std::function<void()> fail) {
    // An empty address is only logged: neither callback runs and no id is used.
    if (url.empty()) {
        ch::Log::write("HttpGet请求URL地址不能为空");
        return;
    }
    ch::HttpClient* c = client();
    const uint64_t id = nextId_++;
    // Stored before the client is called, so the completion finds its entry however early it
    // comes.
    NetWorkGetList.push_back({id, url, std::move(success), std::move(fail)});
    if (!c) {
        // No client at all: the request fails on the next frame, as a network error would.
        nextFrame([this, id] {
            ch::HttpResponse r;
            r.error = "no HTTP client";
            if (auto entry = take(NetWorkGetList, id)) {
                ch::Log::write("请求" + ch::urlForLog(entry->Url) + "失败，错误：" + r.error);
                if (entry->GetFail) entry->GetFail();
            }
        });
        return;
    }
    c->get(url, [this, id, alive = std::weak_ptr<bool>(alive_)](const ch::HttpResponse& r) {
        // Tested before anything else, because this may no longer exist.
        if (alive.expired()) return;
        auto entry = take(NetWorkGetList, id);
        // A completion whose entry is already taken is ignored, so no callback runs twice.
        if (!entry) return;
        if (failed(r)) {
            ch::Log::write("请求" + ch::urlForLog(entry->Url) + "失败，错误：" + errorText(r));
            if (entry->GetFail) entry->GetFail();
        } else if (entry->GetSuccess) {
            entry->GetSuccess(r);
        }
    });
}

void NetWorkManager::HttpPost(const std::string& url, const ch::FormFields& form,
                              std::function<void(const ch::HttpResponse&)> success,
                              std::function<void()> fail) {
    if (url.empty()) {
        ch::Log::write("HttpPost请求URL地址不能为空");
        return;
    }
    ch::HttpClient* c = client();
    const uint64_t id = nextId_++;
    NetWorkPostList.push_back({id, url, form, std::move(success), std::move(fail)});
    // One completion serves both the client and the case without one, so both follow the same
    // checks and log the same way.
    auto finish = [this, id, alive = std::weak_ptr<bool>(alive_)](const ch::HttpResponse& r) {
        if (alive.expired()) return;
        auto entry = take(NetWorkPostList, id);
        if (!entry) return;
        if (failed(r)) {
            ch::Log::write("Post请求" + ch::urlForLog(entry->URL) + "失败，错误：" + errorText(r));
            if (entry->PostFail) entry->PostFail();
        } else if (entry->PostSuccess) {
            entry->PostSuccess(r);
        }
    };
    if (!c) {
        // Waiting a frame keeps the failure callback from running inside the HttpPost call itself.
        nextFrame([finish] {
            ch::HttpResponse r;
            r.error = "no HTTP client";
            finish(r);
        });
        return;
    }
    c->postForm(url, form, finish);
}
