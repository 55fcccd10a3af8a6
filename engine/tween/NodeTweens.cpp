// The kinds of tween: what each one reads when it starts and writes as it runs.
#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/tween/TweenImpl.h"

namespace ch {

namespace {

// k is not clamped: Back curves pass factors below 0 or above 1, and the value must follow them
// past its ends.
float lerp(float a, float b, float k) {
    return a + (b - a) * k;
}
Vec2 lerp(Vec2 a, Vec2 b, float k) {
    return {lerp(a.x, b.x, k), lerp(a.y, b.y, k)};
}
Vec3 lerp(Vec3 a, Vec3 b, float k) {
    return {lerp(a.x, b.x, k), lerp(a.y, b.y, k), lerp(a.z, b.z, k)};
}
float unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Clamped per channel, because an overshooting factor would otherwise push a colour outside [0,
// 1].
Color lerp(Color a, Color b, float k) {
    return {unit(lerp(a.r, b.r, k)), unit(lerp(a.g, b.g, k)), unit(lerp(a.b, b.b, k)),
            unit(lerp(a.a, b.a, k))};
}

// The opacity a fade drives: a canvas group first (it covers the whole subtree), then the
// image, the sprite and the text colour. Null when the node has none of them.
float* alphaOf(Node* n) {
    if (auto* g = n->canvasGroup()) return &g->alpha;
    if (auto* i = n->image()) return &i->color.a;
    if (auto* s = n->sprite()) return &s->color.a;
    if (auto* t = n->text()) return &t->color.a;
    return nullptr;
}

// The first component found wins. A canvas group is not considered, so a node with only a group
// can fade but takes no colour.
Color* colorOf(Node* n) {
    if (auto* i = n->image()) return &i->color;
    if (auto* s = n->sprite()) return &s->color;
    if (auto* t = n->text()) return &t->color;
    return nullptr;
}

// A start / end pair filled in when the tween starts.
template <class T>
struct Span {
    // a is the value at factor 0 and b the value at factor 1, also for a reversed tween.
    T a{}, b{};
};

// Small deterministic generator for shakes, seeded per tween so shaking never draws from the
// game's random source.
struct ShakeRng {
    uint64_t state;
    double next() {  // [0, 1)
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the
        // result never rounds up to 1.
        return static_cast<double>(splitmix64(state) >> 11) / 9007199254740992.0;
    }
};

// Offsets of a shake at evenly spaced keys, shrinking to zero at the end.
struct ShakeKeys {
    std::vector<Vec2> keys;
    Vec2 at(float k) const {
        // With fewer than two keys there is no segment, and size() - 2 below would wrap around.
        if (keys.size() < 2) return {};
        const float x = std::clamp(k, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
        // With 6 keys, k = 0.5 gives x = 2.5: halfway between keys 2 and 3. At k = 1, x is 5 and i
        // is held at 4, so the last key is reached without reading past it.
        const size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
        return lerp(keys[i], keys[i + 1], x - static_cast<float>(i));
    }
};

// The same seed, length, strength and vibrato give the same keys. Each key draws its angle first
// and its size second; changing that order changes the shake.
ShakeKeys makeShake(uint64_t seed, double seconds, float strength, int vibrato) {
    ShakeRng rng{seed * 0x2545F4914F6CDD1Dull + 1};
    // vibrato counts keys per second: 10 over 0.5 s makes 5 segments and 6 keys. At least 2
    // segments are kept, so that even a very short shake has one inner key that moves.
    const int n = std::max(2, static_cast<int>(std::lround(std::max(1, vibrato) * seconds)));
    ShakeKeys s;
    s.keys.resize(static_cast<size_t>(n) + 1);
    constexpr double kTau = 6.28318530717958647692;
    // Keys 0 and n are skipped and keep their initial zero, so the shake begins and ends at the
    // start value.
    for (int i = 1; i < n; ++i) {
        const double angle = rng.next() * kTau;
        // The middle factor fades with i and the last one varies between 0.5 and 1. For strength 1
        // and n = 5, key 1 lies 0.4 to 0.8 from the centre, key 4 only 0.1 to 0.2.
        const double size =
            strength * (1.0 - static_cast<double>(i) / n) * (0.5 + 0.5 * rng.next());
        s.keys[static_cast<size_t>(i)] = {static_cast<float>(std::cos(angle) * size),
                                          static_cast<float>(std::sin(angle) * size)};
    }
    return s;
}

// A tween of T on node n: `get` reads the current value, `set` writes one.
template <class T, class Get, class Set>
std::shared_ptr<TweenState> nodeTween(TweenCore& core, Node* n, T to, double seconds, Get get,
                                      Set set) {
    auto s = core.create(false);
    s->node = n;
    // setTarget may replace target later, while node goes on naming the animated node. The
    // callbacks hold n as a raw pointer, so the tween must be killed before the node is destroyed.
    s->target = n;
    s->dur = toMicros(seconds);
    // Shared, since capture and apply are separate closures: with a copy each, apply would never
    // see the values that capture stored.
    auto span = std::make_shared<Span<T>>();
    s->capture = [n, span, to, get](bool from) {
        // With a current value of 2 and to = 5, a normal tween runs 2 to 5 and a from-tween 5 to
        // 2.
        const T cur = get(n);
        span->a = from ? to : cur;
        span->b = from ? cur : to;
    };
    s->apply = [n, span, set](float k) { set(n, lerp(span->a, span->b, k)); };
    return s;
}

}  // namespace

// Both ends are world positions, so a parent moving meanwhile does not carry the path along. A
// null node gives an empty handle, on which every setter does nothing.
Tween TweenManager::move(Node* n, Vec3 to, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, to, seconds, [](Node* x) { return x->worldPosition(); },
        [](Node* x, Vec3 v) { x->setWorldPosition(v); });
    return Tween(this, s->id);
}

Tween TweenManager::localMove(Node* n, Vec3 to, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, to, seconds, [](Node* x) { return x->localPosition; },
        [](Node* x, Vec3 v) { x->localPosition = v; });
    return Tween(this, s->id);
}

Tween TweenManager::anchorMove(Node* n, Vec2 to, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, to, seconds, [](Node* x) { return x->localPosition.xy(); },
        [](Node* x, Vec2 v) {
            // Only x and y are written, so z keeps whatever other code gives it during the tween.
            x->localPosition.x = v.x;
            x->localPosition.y = v.y;
        });
    return Tween(this, s->id);
}

Tween TweenManager::scale(Node* n, Vec3 to, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, to, seconds, [](Node* x) { return x->localScale; },
        [](Node* x, Vec3 v) { x->localScale = v; });
    return Tween(this, s->id);
}

// Degrees are interpolated as plain numbers, without taking the shorter way round: 350 to 10 turns
// back through 180, and 0 to 720 makes two full turns.
Tween TweenManager::rotate(Node* n, float toDegrees, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, toDegrees, seconds, [](Node* x) { return x->localRotation; },
        [](Node* x, float v) { x->localRotation = v; });
    return Tween(this, s->id);
}

Tween TweenManager::fade(Node* n, float toAlpha, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, toAlpha, seconds,
        [](Node* x) {
            // The component is looked up on each read and write. With none present, the fade reads
            // 1 and writes nothing, but still runs for its full time.
            float* a = alphaOf(x);
            return a ? *a : 1.0f;
        },
        [](Node* x, float v) {
            if (float* a = alphaOf(x)) *a = unit(v);
        });
    return Tween(this, s->id);
}

Tween TweenManager::color(Node* n, Color to, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, to, seconds,
        [](Node* x) {
            Color* c = colorOf(x);
            return c ? *c : Color{};
        },
        [](Node* x, Color v) {
            // Writes alpha along with the colour, so a fade running on the same component would
            // compete with this tween.
            if (Color* c = colorOf(x)) *c = v;
        });
    return Tween(this, s->id);
}

Tween TweenManager::fill(Node* n, float toFill, double seconds) {
    if (!n) return {};
    auto s = nodeTween(
        *impl_, n, toFill, seconds,
        [](Node* x) { return x->image() ? x->image()->fillAmount : 1.0f; },
        [](Node* x, float v) {
            if (auto* i = x->image()) i->fillAmount = unit(v);
        });
    return Tween(this, s->id);
}

Tween TweenManager::jump(Node* n, Vec3 to, float power, int jumps, double seconds) {
    if (!n) return {};
    auto s = impl_->create(false);
    s->node = n;
    s->target = n;
    s->dur = toMicros(seconds);
    auto span = std::make_shared<Span<Vec3>>();
    const int hops = std::max(1, jumps);
    s->capture = [n, span, to](bool from) {
        const Vec3 cur = n->worldPosition();
        span->a = from ? to : cur;
        span->b = from ? cur : to;
    };
    // The path runs straight from start to end; each hop adds a parabola of height `power`.
    s->apply = [n, span, power, hops](float k) {
        Vec3 p = lerp(span->a, span->b, k);
        // k is clamped here but not in the straight path, so an overshooting ease adds no extra
        // hop. With 2 hops, k = 0.25 gives u = 0.5 and the full height, and k = 0.5 gives u = 0, a
        // landing.
        const float h = std::clamp(k, 0.0f, 1.0f) * static_cast<float>(hops);
        const float u = h - std::floor(h);
        p.y += power * 4 * u * (1 - u);
        n->setWorldPosition(p);
    };
    return Tween(this, s->id);
}

namespace {
enum class ShakeKind { Position, Rotation, Scale };

std::shared_ptr<TweenState> shakeTween(TweenCore& core, Node* n, double seconds, float strength,
                                       int vibrato, ShakeKind kind) {
    auto s = core.create(false);
    s->node = n;
    s->target = n;
    s->dur = toMicros(seconds);
    s->ease = Ease::Linear;  // the shake shrinks on its own
    // The keys are fixed at creation from the tween's id, so every lap repeats the same shake.
    auto keys = std::make_shared<ShakeKeys>(makeShake(s->id, seconds, strength, vibrato));
    auto startPos = std::make_shared<Vec3>();
    auto startRot = std::make_shared<float>(0.0f);
    // The bool is ignored: a shake ends where it starts, so there is nothing to reverse.
    s->capture = [n, startPos, startRot](bool) {
        *startPos = n->localPosition;
        *startRot = n->localRotation;
    };
    auto startScale = std::make_shared<Vec3>();
    // Replaces the capture above, as a scale shake needs only the scale.
    if (kind == ShakeKind::Scale)
        s->capture = [n, startScale](bool) { *startScale = n->localScale; };
    s->apply = [n, keys, startPos, startRot, startScale, kind](float k) {
        const Vec2 o = keys->at(k);
        switch (kind) {
            case ShakeKind::Position:
                // The offset is added to the captured start, not to the current position, so it
                // cannot build up from frame to frame. Other writes to the position during the
                // shake are lost.
                n->localPosition = {startPos->x + o.x, startPos->y + o.y, startPos->z};
                break;
            case ShakeKind::Rotation:
                // A rotation has one axis, so only the x part of the offset is used, and strength
                // is in the unit of localRotation.
                n->localRotation = *startRot + o.x;
                break;
            case ShakeKind::Scale:
                n->localScale = {startScale->x + o.x, startScale->y + o.y, startScale->z};
                break;
        }
    };
    return s;
}
}  // namespace

Tween TweenManager::shakePosition(Node* n, double seconds, float strength, int vibrato) {
    if (!n) return {};
    return Tween(this, shakeTween(*impl_, n, seconds, strength, vibrato, ShakeKind::Position)->id);
}

Tween TweenManager::shakeRotation(Node* n, double seconds, float strength, int vibrato) {
    if (!n) return {};
    return Tween(this, shakeTween(*impl_, n, seconds, strength, vibrato, ShakeKind::Rotation)->id);
}

Tween TweenManager::shakeScale(Node* n, double seconds, float strength, int vibrato) {
    if (!n) return {};
    return Tween(this, shakeTween(*impl_, n, seconds, strength, vibrato, ShakeKind::Scale)->id);
}

// The getter is called when start values are captured, not on every update. No node or target is
// set here, so killing or pausing by target needs setTarget first.
Tween TweenManager::value(std::function<float()> getter, std::function<void(float)> setter,
                          float to, double seconds) {
    if (!getter || !setter) return {};
    auto s = impl_->create(false);
    s->dur = toMicros(seconds);
    auto span = std::make_shared<Span<float>>();
    s->capture = [span, to, getter = std::move(getter)](bool from) {
        const float cur = getter();
        span->a = from ? to : cur;
        span->b = from ? cur : to;
    };
    s->apply = [span, setter = std::move(setter)](float k) { setter(lerp(span->a, span->b, k)); };
    return Tween(this, s->id);
}

Tween TweenManager::valueFromTo(float from, float to, std::function<void(float)> setter,
                                double seconds) {
    if (!setter) return {};
    auto s = impl_->create(false);
    s->dur = toMicros(seconds);
    auto span = std::make_shared<Span<float>>();
    // Nothing is read from outside: both ends are given, and from() merely swaps them.
    s->capture = [span, from, to](bool reversed) {
        span->a = reversed ? to : from;
        span->b = reversed ? from : to;
    };
    s->apply = [span, setter = std::move(setter)](float k) { setter(lerp(span->a, span->b, k)); };
    return Tween(this, s->id);
}

}  // namespace ch
