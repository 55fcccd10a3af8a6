#include "app/sim/StopSignals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t caught = 0;

void noteStop(int signal) {
    caught = signal;
}

}  // namespace

void catchStopSignals() {
#ifndef __EMSCRIPTEN__
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    // No restart: a waiting poll wakes up to see the request. Caught once: a second Ctrl-C
    // ends a run that hangs while writing.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

int stopSignal() {
    return caught;
}
