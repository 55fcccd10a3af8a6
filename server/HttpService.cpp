#include "server/HttpService.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <microhttpd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "server/AccessLog.h"

namespace ch::server {
namespace {

using Clock = std::chrono::steady_clock;

// One per TCP connection, for the whole-request deadline.
struct Connection {
    int fd = -1;
    std::string peer;
    bool waiting = true;     // no whole request since it opened or since the last answer
    bool inRequest = false;  // a request line has come and its answer not yet gone
    bool closing = false;
    Clock::time_point deadline;
};

// One per request, from its request line to its answer.
struct Request {
    std::string target;  // raw, with the query
    Arrival arrival;     // stamped at the request line
    std::string body;
    bool started = false;
    bool tooLarge = false;
    bool delayed = false;
    bool preflight = false;  // an allowed page's CORS preflight
    Reply reply;
};

std::string peerText(const sockaddr* addr) {
    if (!addr) return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    if (addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text,
                  sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

void logLibraryMessage(void*, const char* format, va_list args) {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    // Messages may quote what a client sent: keep them on one line.
    std::string line = "cubeharbor-server: http: ";
    for (const char* c = text; *c; ++c) {
        auto byte = static_cast<unsigned char>(*c);
        if (byte == '\n' && c[1] == '\0') break;
        line.push_back(byte < 0x20 || byte == 0x7f ? '?' : *c);
    }
    line.push_back('\n');
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

}  // namespace

struct HttpService::Impl {
    ServerCore* core;
    HttpOptions options;
    MHD_Daemon* daemon = nullptr;

    // Connections still waiting for a whole request, watched against their deadline.
    std::mutex watchMutex;
    std::condition_variable watchWake;
    std::set<Connection*> connections;
    std::thread watchdog;

    // Suspended connections whose answer is due at a time.
    std::mutex delayMutex;
    std::condition_variable delayWake;
    std::multimap<Clock::time_point, std::pair<MHD_Connection*, Request*>> due;
    std::thread delayer;

    bool stopping = false;  // under both mutexes: delays end, the watchdog ends
    bool draining = false;  // under both mutexes: idle connections close, no more delays
    std::atomic<bool> closeAfterAnswer = false;
    std::atomic<unsigned> open = 0;
    std::atomic<int64_t> lastRefusalLog = 0;

    std::chrono::seconds timeout() const {
        return std::chrono::seconds(options.requestTimeoutSeconds);
    }

    void opened(MHD_Connection* mhd, void** socketContext) {
        auto conn = std::make_unique<Connection>();
        const MHD_ConnectionInfo* fd =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (fd) conn->fd = fd->connect_fd;
        const MHD_ConnectionInfo* addr =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        conn->peer = peerText(addr ? addr->client_addr : nullptr);
        // Small answers go out at once instead of waiting for the client's acknowledgement.
        int one = 1;
        if (conn->fd >= 0) setsockopt(conn->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        conn->deadline = Clock::now() + timeout();
        std::lock_guard<std::mutex> guard(watchMutex);
        connections.insert(conn.get());
        ++open;
        *socketContext = conn.release();
    }

    // Over --max-connections a new connection is closed at once: left in the queue it would
    // wait for an idle one to time out.
    bool admit(const sockaddr* addr) {
        const unsigned now = open.load();
        if (now < options.maxConnections) return true;
        const int64_t second =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch())
                .count();
        int64_t last = lastRefusalLog.load();
        if (second != last && lastRefusalLog.compare_exchange_strong(last, second)) {
            fmt::print(stderr,
                       "cubeharbor-server: refused a connection from {}: {} open, the most "
                       "--max-connections allows\n",
                       peerText(addr), now);
        }
        return false;
    }

    void requestBegins(MHD_Connection* mhd) {
        Connection* conn = connectionOf(mhd);
        if (!conn) return;
        std::lock_guard<std::mutex> guard(watchMutex);
        conn->inRequest = true;
    }

    void closed(void** socketContext) {
        auto* conn = static_cast<Connection*>(*socketContext);
        if (!conn) return;
        {
            // The library closes the socket after this returns: the watchdog never shuts
            // down a number that a new connection may already reuse.
            std::lock_guard<std::mutex> guard(watchMutex);
            connections.erase(conn);
            --open;
        }
        watchWake.notify_all();
        delete conn;
        *socketContext = nullptr;
    }

    static Connection* connectionOf(MHD_Connection* mhd) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    void setWaiting(MHD_Connection* mhd, bool waiting) {
        Connection* conn = connectionOf(mhd);
        if (!conn) return;
        std::lock_guard<std::mutex> guard(watchMutex);
        conn->waiting = waiting;
        if (waiting) {
            conn->inRequest = false;
            // While draining the connection closes after its answer: no new wait begins.
            if (!draining) conn->deadline = Clock::now() + timeout();
        }
    }

    // Closes connections whose request did not arrive in time, and while draining those
    // with no request under way. A shut-down socket reads as closed, so the library ends
    // the connection on its own thread.
    void watch() {
        std::unique_lock<std::mutex> lock(watchMutex);
        while (!stopping) {
            watchWake.wait_for(lock, std::chrono::milliseconds(draining ? 20 : 200));
            auto now = Clock::now();
            for (Connection* conn : connections) {
                if (conn->closing || conn->fd < 0) continue;
                const bool late = conn->waiting && now >= conn->deadline;
                const bool idle = draining && conn->waiting && !conn->inRequest;
                if (late || idle) {
                    conn->closing = true;
                    shutdown(conn->fd, SHUT_RDWR);
                }
            }
        }
    }

    // Resumes delayed connections when their time comes, or all of them at a stop.
    void runDelays() {
        std::unique_lock<std::mutex> lock(delayMutex);
        while (true) {
            if (due.empty()) {
                if (stopping) return;
                delayWake.wait(lock);
                continue;
            }
            auto first = due.begin();
            if (!stopping && !draining && Clock::now() < first->first) {
                delayWake.wait_until(lock, first->first);
                continue;
            }
            MHD_resume_connection(first->second.first);
            due.erase(first);
        }
    }

    // The page's origin when it is one of the allowed ones; nullptr otherwise.
    const char* allowedOrigin(MHD_Connection* mhd) const {
        if (options.corsOrigins.empty()) return nullptr;
        const char* origin = MHD_lookup_connection_value(mhd, MHD_HEADER_KIND, "Origin");
        if (!origin) return nullptr;
        for (const std::string& allowed : options.corsOrigins)
            if (allowed == origin) return origin;
        return nullptr;
    }

    void addCorsHeaders(MHD_Connection* mhd, MHD_Response* response, bool preflight) const {
        if (options.corsOrigins.empty()) return;
        // The answer differs by origin: caches must keep them apart.
        MHD_add_response_header(response, "Vary", "Origin");
        const char* origin = allowedOrigin(mhd);
        if (!origin) return;
        MHD_add_response_header(response, "Access-Control-Allow-Origin", origin);
        if (!preflight) return;
        MHD_add_response_header(response, "Access-Control-Allow-Methods", "GET, POST");
        MHD_add_response_header(response, "Access-Control-Allow-Headers", "Content-Type");
        MHD_add_response_header(response, "Access-Control-Max-Age", "600");
    }

    MHD_Result answer(MHD_Connection* mhd, Request* request, const char* method,
                      const char* version, bool close) {
        const Reply& reply = request->reply;
        MHD_Response* response = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        if (close || closeAfterAnswer)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        addCorsHeaders(mhd, response, request->preflight);
        MHD_Result queued = MHD_queue_response(mhd, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
        Connection* conn = connectionOf(mhd);
        writeAccessLine(AccessEntry{conn ? std::string_view(conn->peer) : "-", method,
                                    request->target, version, reply.status,
                                    head ? 0 : reply.body.size()});
        return queued;
    }

    MHD_Result handle(MHD_Connection* mhd, const char* url, const char* method, const char* version,
                      const char* upload, size_t* uploadSize, void** requestContext) {
        auto* request = static_cast<Request*>(*requestContext);
        if (!request) {  // no request line seen (cannot happen with the URI callback)
            request = new Request;
            request->target = url;
            *requestContext = request;
        }
        const size_t limit = options.maxBodyBytes;
        if (!request->started) {
            request->started = true;
            // A body announced too large is refused before it is read.
            const char* length =
                MHD_lookup_connection_value(mhd, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length && std::strtoull(length, nullptr, 10) > limit) {
                setWaiting(mhd, false);
                request->reply =
                    errorReply(413, fmt::format("request body larger than {} bytes", limit));
                return answer(mhd, request, method, version, true);
            }
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // Over the limit the rest is read and dropped (until the time-out), then refused.
            if (!request->tooLarge && request->body.size() + *uploadSize <= limit) {
                request->body.append(upload, *uploadSize);
            } else {
                request->tooLarge = true;
                request->body.clear();
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        if (!request->delayed) {
            setWaiting(mhd, false);
            if (request->tooLarge) {
                request->reply =
                    errorReply(413, fmt::format("request body larger than {} bytes", limit));
            } else if (std::strcmp(method, MHD_HTTP_METHOD_OPTIONS) == 0 && allowedOrigin(mhd)) {
                // A browser asking first whether its page may send the request.
                request->preflight = true;
                request->reply = Reply{204, "", "text/plain"};
            } else {
                const char* type =
                    MHD_lookup_connection_value(mhd, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
                // HEAD is GET without the body, which the library leaves out.
                std::string_view asked = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0
                                             ? std::string_view(MHD_HTTP_METHOD_GET)
                                             : std::string_view(method);
                request->reply = core->handle(asked, url, request->target, request->body,
                                              type ? type : "", &request->arrival);
            }
            if (options.delayMs > 0) {
                std::lock_guard<std::mutex> guard(delayMutex);
                if (!stopping && !draining) {
                    delayAnswerLocked(mhd, request);
                    return MHD_YES;
                }
            }
        }
        return answer(mhd, request, method, version, request->tooLarge);
    }

    void delayAnswerLocked(MHD_Connection* mhd, Request* request) {
        request->delayed = true;
        MHD_suspend_connection(mhd);
        due.emplace(Clock::now() + std::chrono::milliseconds(options.delayMs),
                    std::make_pair(mhd, request));
        delayWake.notify_all();
    }

    void completed(MHD_Connection* mhd, void** requestContext) {
        delete static_cast<Request*>(*requestContext);
        *requestContext = nullptr;
        setWaiting(mhd, true);
    }
};

namespace {

MHD_Result onRequest(void* cls, MHD_Connection* mhd, const char* url, const char* method,
                     const char* version, const char* upload, size_t* uploadSize,
                     void** requestContext) {
    return static_cast<HttpService::Impl*>(cls)->handle(mhd, url, method, version, upload,
                                                        uploadSize, requestContext);
}

// Called with the raw request target as soon as the request line is read; its result
// becomes the request's context. The arrival is stamped here, not when the whole request
// is in: a request begun first is ordered first however long its body takes.
void* onRequestLine(void* cls, const char* uri, MHD_Connection* mhd) {
    auto* impl = static_cast<HttpService::Impl*>(cls);
    auto* request = new Request;
    request->target = uri ? uri : "";
    request->arrival = impl->core->arrive();
    impl->requestBegins(mhd);
    return request;
}

MHD_Result onAccept(void* cls, const sockaddr* addr, socklen_t) {
    return static_cast<HttpService::Impl*>(cls)->admit(addr) ? MHD_YES : MHD_NO;
}

void onCompleted(void* cls, MHD_Connection* mhd, void** requestContext,
                 MHD_RequestTerminationCode) {
    static_cast<HttpService::Impl*>(cls)->completed(mhd, requestContext);
}

void onConnection(void* cls, MHD_Connection* mhd, void** socketContext,
                  MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<HttpService::Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        impl->opened(mhd, socketContext);
    } else {
        impl->closed(socketContext);
    }
}

// A listening socket of our own, so that a taken port is a clear error: the library would
// only fail without saying why.
int listenOn(const std::string& host, int port, bool* ipv6, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        *error = fmt::format("cannot resolve {}: {}", host, gai_strerror(rc));
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            *error = std::strerror(errno);
            continue;
        }
        // Lets a restarted server take its port while old connections linger in TIME_WAIT;
        // on Linux it never lets two servers listen on one port.
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 1024) == 0) {
            *ipv6 = a->ai_family == AF_INET6;
            break;
        }
        *error = errno == EADDRINUSE ? "the port is taken: another program (maybe another "
                                       "server) listens on it"
                                     : std::strerror(errno);
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

}  // namespace

ListenSocket::~ListenSocket() {
    if (fd_ >= 0) close(fd_);
}

ListenSocket::ListenSocket(ListenSocket&& other) noexcept
    : fd_(other.fd_), port_(other.port_), ipv6_(other.ipv6_) {
    other.fd_ = -1;
}

ListenSocket& ListenSocket::operator=(ListenSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        port_ = other.port_;
        ipv6_ = other.ipv6_;
        other.fd_ = -1;
    }
    return *this;
}

bool ListenSocket::open(const std::string& host, int port, std::string* error) {
    if (fd_ >= 0) close(fd_);
    fd_ = listenOn(host, port, &ipv6_, error);
    if (fd_ < 0) return false;
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

int ListenSocket::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

HttpService::HttpService(ServerCore* core, HttpOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->core = core;
    impl_->options = options;
    if (impl_->options.threads < 1) impl_->options.threads = 1;
    if (impl_->options.requestTimeoutSeconds < 1) impl_->options.requestTimeoutSeconds = 1;
}

HttpService::~HttpService() {
    stop();
}

int HttpService::start(const std::string& host, int port, std::string* error) {
    ListenSocket socket;
    if (!socket.open(host, port, error)) return -1;
    const int bound = socket.port();
    return start(std::move(socket), error) ? bound : -1;
}

bool HttpService::start(ListenSocket socket, std::string* error) {
    Impl* impl = impl_.get();
    const HttpOptions& o = impl->options;
    // The library's own limit is only a backstop above ours (see admit): at its limit it
    // stops accepting and new connections would wait in the queue. A few threads may each
    // admit one at the same moment.
    const unsigned backstop = o.maxConnections + 2 * o.threads + 16;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_ERROR_LOG | (socket.ipv6() ? MHD_USE_IPv6 : 0);
    const int fd = socket.release();
    impl->daemon = MHD_start_daemon(
        flags, 0, &onAccept, impl, &onRequest, impl, MHD_OPTION_EXTERNAL_LOGGER, &logLibraryMessage,
        nullptr, MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, o.threads,
        MHD_OPTION_CONNECTION_LIMIT, backstop, MHD_OPTION_PER_IP_CONNECTION_LIMIT, o.maxPerAddress,
        MHD_OPTION_CONNECTION_TIMEOUT, o.requestTimeoutSeconds, MHD_OPTION_URI_LOG_CALLBACK,
        &onRequestLine, impl, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, impl,
        MHD_OPTION_NOTIFY_CONNECTION, &onConnection, impl, MHD_OPTION_END);
    if (!impl->daemon) {
        close(fd);
        *error = "the HTTP library could not start (see above)";
        return false;
    }
    impl->watchdog = std::thread([impl] { impl->watch(); });
    impl->delayer = std::thread([impl] { impl->runDelays(); });
    return true;
}

void HttpService::drain() {
    Impl* impl = impl_.get();
    if (!impl->daemon) return;
    // No new connections: the listening socket closes, so the system refuses them.
    MHD_socket listening = MHD_quiesce_daemon(impl->daemon);
    if (listening != MHD_INVALID_SOCKET) close(listening);
    impl->closeAfterAnswer = true;
    Clock::time_point until = Clock::now() + impl->timeout();
    {
        std::scoped_lock guard(impl->watchMutex, impl->delayMutex);
        impl->draining = true;
        // A request under way gets the whole time-out from now to arrive.
        for (Connection* conn : impl->connections)
            if (conn->inRequest && conn->waiting) conn->deadline = until;
    }
    impl->delayWake.notify_all();  // delayed answers go out now (see runDelays)
    impl->watchWake.notify_all();
    {
        std::unique_lock<std::mutex> lock(impl->watchMutex);
        impl->watchWake.wait_until(lock, until + std::chrono::milliseconds(300),
                                   [impl] { return impl->connections.empty(); });
    }
    stop();
}

void HttpService::stop() {
    Impl* impl = impl_.get();
    if (!impl->daemon) return;
    {
        std::scoped_lock guard(impl->watchMutex, impl->delayMutex);
        impl->stopping = true;
    }
    impl->delayWake.notify_all();
    impl->watchWake.notify_all();
    impl->delayer.join();  // every delayed connection is resumed by now
    impl->watchdog.join();
    MHD_stop_daemon(impl->daemon);
    impl->daemon = nullptr;
}

}  // namespace ch::server
