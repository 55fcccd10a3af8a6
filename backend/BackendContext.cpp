#include "backend/BackendContext.h"

#include <chrono>

namespace {

BackendContext*& currentContext() {
    static BackendContext* context = nullptr;
    return context;
}

}  // namespace

void BackendContext::set(BackendContext* context) {
    currentContext() = context;
}

BackendContext& BackendContext::current() {
    static BackendContext fallback;
    return currentContext() ? *currentContext() : fallback;
}
