// Recording Box2D's begin / end callbacks, keeping the overlap ledger and delivering notices.
#include <algorithm>
#include <tuple>

#include "engine/physics/PhysicsImpl.h"

namespace ch {

namespace {

FixtureId idOf(b2Fixture* f) {
    return FixtureId{static_cast<uint32_t>(f->GetUserData().pointer)};
}

// Orders sides by body, then fixture, so that a pair is recorded the same way round whichever
// fixture Box2D calls A.
bool before(const PairSide& x, const PairSide& y) {
    return std::tie(x.body, x.fixture) < std::tie(y.body, y.fixture);
}

}  // namespace

// Copies ids, user data and category bits into the event, so a notice can still be sent after one
// of the bodies is gone. Answers false if either fixture is not in the table. One sensor is enough
// to make the whole pair a sensor pair.
bool PhysicsWorld::Impl::makeEvent(b2Contact* contact, NoticePhase phase, PairEvent& out) const {
    PairSide sides[2];
    b2Fixture* fs[2] = {contact->GetFixtureA(), contact->GetFixtureB()};
    for (int i = 0; i < 2; ++i) {
        const FixtureRec* rec = fixtureRec(idOf(fs[i]));
        if (!rec) return false;
        sides[i] = {rec->body, idOf(fs[i]), rec->userData, fs[i]->GetFilterData().categoryBits};
    }
    if (before(sides[1], sides[0])) std::swap(sides[0], sides[1]);
    out.phase = phase;
    out.sensor = fs[0]->IsSensor() || fs[1]->IsSensor();
    out.a = sides[0];
    out.b = sides[1];
    return true;
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
    PairEvent e;
    if (!inStep || !makeEvent(contact, NoticePhase::Enter, e)) return;
    // The key goes by fixture id alone, while the sides go by body first, so e.a need not match
    // the key's first id: fixture 5 on body 1 and fixture 3 on body 2 give key (3, 5) with fixture
    // 5 as side a.
    overlaps[std::minmax(e.a.fixture, e.b.fixture)] = e;
    pending.push_back(e);
}

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
    PairEvent e;
    if (!inStep || !makeEvent(contact, NoticePhase::Exit, e)) return;
    // A pair we already closed ourselves (destroy, disable) needs no second exit.
    if (overlaps.erase(std::minmax(e.a.fixture, e.b.fixture)) == 0) return;
    pending.push_back(e);
}

void PhysicsWorld::Impl::dropPairsOf(BodyId body) {
    for (auto it = overlaps.begin(); it != overlaps.end();) {
        if (it->second.a.body != body && it->second.b.body != body) {
            ++it;
            continue;
        }
        PairEvent e = it->second;
        e.phase = NoticePhase::Exit;
        // The stored categories date from the Enter; the Exit reports the current ones. This needs
        // the fixture records, so callers drop pairs before erasing the body.
        for (PairSide* side : {&e.a, &e.b}) {
            if (const FixtureRec* f = fixtureRec(side->fixture)) {
                side->category = f->fixture->GetFilterData().categoryBits;
            }
        }
        pending.push_back(e);
        it = overlaps.erase(it);
    }
}

void PhysicsWorld::Impl::send(const PairSide& self, const PairSide& other, bool sensor,
                              NoticePhase phase) {
    // Looked up at each send: a body destroyed earlier in the delivery hears nothing more, while
    // its partner still gets the Exit.
    BodyRec* rec = live(self.body);
    if (!rec) return;
    // A copy, so that a listener may replace itself while it runs.
    Listener listener = sensor ? rec->sensor : rec->contact;
    if (!listener) return;
    listener(Notice{phase, self.body, other.body, self.fixture, other.fixture, self.userData,
                    other.userData, self.category, other.category});
}

void PhysicsWorld::Impl::deliverEvent(const PairEvent& e) {
    send(e.a, e.b, e.sensor, e.phase);
    send(e.b, e.a, e.sensor, e.phase);
}

void PhysicsWorld::Impl::deliverStays() {
    struct Stay {
        PairSide self, other;
        bool sensor;
        PairKey key;
    };
    // Each overlap gives two entries, one per receiver. They are copied out and sorted first
    // because listeners may change the ledger while the stays are being sent.
    std::vector<Stay> stays;
    stays.reserve(overlaps.size() * 2);
    for (const auto& [key, e] : overlaps) {
        PairSide a = e.a, b = e.b;
        // Categories as they are now: a listener may have changed a filter.
        if (const FixtureRec* f = fixtureRec(a.fixture)) {
            a.category = f->fixture->GetFilterData().categoryBits;
        }
        if (const FixtureRec* f = fixtureRec(b.fixture)) {
            b.category = f->fixture->GetFilterData().categoryBits;
        }
        stays.push_back({a, b, e.sensor, key});
        stays.push_back({b, a, e.sensor, key});
    }
    std::sort(stays.begin(), stays.end(), [](const Stay& x, const Stay& y) {
        return std::tie(x.self.body, x.other.body, x.self.fixture, x.other.fixture) <
               std::tie(y.self.body, y.other.body, y.self.fixture, y.other.fixture);
    });
    for (const Stay& s : stays) {
        // Pairs closed by an earlier listener of this delivery get no stay.
        if (!overlaps.count(s.key)) continue;
        send(s.self, s.other, s.sensor, NoticePhase::Stay);
    }
}

// Sends queued events first, then one round of stays, then whatever the stay listeners queued. A
// pair that began in this step therefore gets its Enter and a Stay in the same delivery.
void PhysicsWorld::Impl::deliver(bool withStays) {
    delivering = true;
    bool staysDone = !withStays;
    // An index, not an iterator, since pending may reallocate when a listener destroys, disables
    // or retypes a body.
    for (size_t i = 0;;) {
        while (i < pending.size()) {
            PairEvent e = pending[i++];  // a copy: listeners may queue more
            deliverEvent(e);
        }
        if (staysDone) break;
        staysDone = true;
        deliverStays();
    }
    pending.clear();
    delivering = false;
    // Bodies destroyed by listeners are erased only now, when no event or stay is left that could
    // look up their records.
    std::vector<BodyId> gone;
    gone.swap(doomed);
    for (BodyId id : gone) eraseBody(id);
}

}  // namespace ch
