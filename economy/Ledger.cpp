/*
 * Passes each non-zero change to the one stored listener, and drops it when none is set.
 */
#include "economy/Ledger.h"

#include <utility>

namespace ledger {
namespace {
Hook& hook() {
    static Hook h;
    return h;
}
}  // namespace

void setHook(Hook h) {
    hook() = std::move(h);
}

void note(Currency currency, int delta, std::string_view reason) {
    if (hook() && delta != 0) hook()(currency, delta, reason);
}

}  // namespace ledger
