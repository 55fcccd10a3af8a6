// libcurl is opened when the first request is made, not when the program starts: an offline
// game never loads it and the two dozen libraries it pulls in. These are the few calls
// CurlHttpClient makes, each passed on to the library opened on first use. Without the
// library the calls fail (no handle, an error code), and the log says why once.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

#include "engine/Log.h"

namespace {

// The entry points of the opened library. loaded turns true only when every pointer was found, so
// the wrappers below test that one flag before calling through.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    bool loaded = false;
};

// F is deduced from the slot, so each symbol gets the exact function type declared in Curl.
template <typename F>
bool take(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

// The first call opens the library and fills the table; call_once makes other threads wait until
// that is done. A failure is final: later calls return the same unloaded table without trying
// again.
const Curl& curl() {
    static Curl c;
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_LOCAL keeps the library's symbols out of the global scope, where they would share
        // names with the wrappers below. RTLD_NOW makes an unresolved function fail here rather
        // than at some later call.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            ch::Log::warn(std::string("HTTP disabled, libcurl cannot be loaded: ") +
                          (why ? why : "unknown reason"));
            return;
        }
        // The chain stops at the first missing symbol and leaves the later pointers null.
        c.loaded = take(library, "curl_global_init", c.global_init) &&
                   take(library, "curl_easy_init", c.easy_init) &&
                   take(library, "curl_easy_setopt", c.easy_setopt) &&
                   take(library, "curl_easy_getinfo", c.easy_getinfo) &&
                   take(library, "curl_easy_cleanup", c.easy_cleanup) &&
                   take(library, "curl_easy_strerror", c.easy_strerror) &&
                   take(library, "curl_multi_init", c.multi_init) &&
                   take(library, "curl_multi_add_handle", c.multi_add_handle) &&
                   take(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                   take(library, "curl_multi_perform", c.multi_perform) &&
                   take(library, "curl_multi_info_read", c.multi_info_read) &&
                   take(library, "curl_multi_cleanup", c.multi_cleanup);
        if (!c.loaded) ch::Log::warn("HTTP disabled, libcurl lacks a function the game calls");
    });
    return c;
}

}  // namespace

extern "C" {

// These wrappers have the names and C linkage that curl's header declares, so callers use curl as
// usual and link to them.
CURLcode curl_global_init(long flags) {
    return curl().loaded ? curl().global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    return curl().loaded ? curl().easy_init() : nullptr;
}

// The value's type follows from the option's range, as in curl's own headers.
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    // Rounding down to a multiple of 10000 gives the option's type: CURLOPT_NOSIGNAL is 99 and
    // gives 0, a long; CURLOPT_MAXFILESIZE_LARGE is 30117 and gives 30000, a curl_off_t;
    // CURLOPT_URL is 10002 and gives 10000, a pointer.
    const int kind = static_cast<int>(option) / 10000 * 10000;
    if (kind == CURLOPTTYPE_LONG) {
        result = curl().easy_setopt(easy, option, va_arg(args, long));
    } else if (kind == CURLOPTTYPE_OFF_T) {
        result = curl().easy_setopt(easy, option, va_arg(args, curl_off_t));
    } else {
        // Object pointers and callbacks (20000 and up) both come this way; on the platforms that
        // have dlsym() a function pointer fits in a void*.
        result = curl().easy_setopt(easy, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every kind of answer is written through a pointer.
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
    // On this path the caller's variable stays untouched, so it keeps the value it had before.
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return curl().easy_getinfo(easy, info, out);
}

void curl_easy_cleanup(CURL* easy) {
    if (curl().loaded) curl().easy_cleanup(easy);
}

const char* curl_easy_strerror(CURLcode code) {
    // The fallback is a string literal, so like curl's own texts it must not be freed.
    return curl().loaded ? curl().easy_strerror(code) : "libcurl is not loaded";
}

CURLM* curl_multi_init() {
    return curl().loaded ? curl().multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    return curl().loaded ? curl().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    return curl().loaded ? curl().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    if (!curl().loaded) {
        // Zeroed so that a caller looping until no transfer runs comes to an end.
        if (running) *running = 0;
        return CURLM_BAD_HANDLE;
    }
    return curl().multi_perform(multi, running);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    if (!curl().loaded) {
        // A null message ends the caller's read loop at once, with nothing left in the queue.
        if (queued) *queued = 0;
        return nullptr;
    }
    return curl().multi_info_read(multi, queued);
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return curl().loaded ? curl().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

}  // extern "C"
