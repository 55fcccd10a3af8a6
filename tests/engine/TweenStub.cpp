// Temporary: the tween library is not in the tree yet; the engine needs only these.
#include "engine/tween/Tween.h"

namespace ch {
struct TweenManager::Impl {};
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;
void TweenManager::advance(int64_t) {}
void TweenManager::killNode(const Node*) {}
int TweenManager::killTarget(const void*, bool) {
    return 0;
}
}  // namespace ch
