// Bodies, fixtures, the step and point queries over Box2D; notices live in PhysicsNotices.cpp.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsImpl.h"

namespace ch {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2BodyType toBox2d(BodyType t) {
    switch (t) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            return b2_dynamicBody;
    }
    return b2_staticBody;
}

BodyType fromBox2d(b2BodyType t) {
    switch (t) {
        case b2_staticBody:
            return BodyType::Static;
        case b2_kinematicBody:
            return BodyType::Kinematic;
        case b2_dynamicBody:
            return BodyType::Dynamic;
    }
    return BodyType::Static;
}

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

PhysicsWorld::Impl::Impl() : world(b2Vec2(0, 0)) {
    // Box2D stops updating contacts between sleeping bodies; with sleeping off, bodies at rest
    // stay in the contact tests.
    world.SetAllowSleeping(false);
    world.SetContactListener(this);
}

// Treats a body destroyed during a delivery as missing, although its record and Box2D body last
// until the delivery ends. The public body methods look bodies up here, so such an id stops
// working at once.
BodyRec* PhysicsWorld::Impl::live(BodyId id) {
    auto it = bodies.find(id);
    return it == bodies.end() || it->second.dead ? nullptr : &it->second;
}

const BodyRec* PhysicsWorld::Impl::live(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() || it->second.dead ? nullptr : &it->second;
}

const FixtureRec* PhysicsWorld::Impl::fixtureRec(FixtureId id) const {
    auto it = fixtures.find(id);
    return it == fixtures.end() ? nullptr : &it->second;
}

// Gives all solid fixtures one density so that their masses add up to rec.mass: mass 2 over boxes
// of area 1 and 3 gives density 0.5, hence 0.5 and 1.5. With no solid area the density is 0, which
// also avoids dividing by zero.
void PhysicsWorld::Impl::spreadMass(BodyRec& rec) {
    float area = 0;
    for (FixtureId f : rec.fixtures) {
        const FixtureRec& fr = fixtures.at(f);
        if (!fr.sensor) area += fr.area;
    }
    // Sensors weigh nothing; the solid fixtures share the body's mass by area.
    for (FixtureId f : rec.fixtures) {
        const FixtureRec& fr = fixtures.at(f);
        fr.fixture->SetDensity(fr.sensor || area <= 0 ? 0 : rec.mass / area);
    }
    // SetDensity alone leaves the body's mass as it was; this call recomputes it.
    rec.body->ResetMassData();
}

void PhysicsWorld::Impl::eraseBody(BodyId id) {
    auto it = bodies.find(id);
    if (it == bodies.end()) return;
    // The fixture records go first because they point at fixtures that DestroyBody frees.
    for (FixtureId f : it->second.fixtures) fixtures.erase(f);
    world.DestroyBody(it->second.body);  // its end callbacks are ignored: not in a step
    bodies.erase(it);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // The world is a member of the very object it calls back, so the listener is detached before
    // teardown begins.
    impl_->world.SetContactListener(nullptr);
}

// Bad input is replaced, not refused: a position that is not finite becomes the origin, and a mass
// that is zero, negative or not finite becomes 1. Ids come from a counter that starts at 1 and
// only goes up.
BodyId PhysicsWorld::createBody(const BodyDef& def) {
    b2BodyDef bd;
    bd.type = toBox2d(def.type);
    bd.position = finite(def.position) ? toB2(def.position) : b2Vec2(0, 0);
    bd.fixedRotation = def.fixedRotation;
    bd.gravityScale = def.gravityScale;
    bd.bullet = def.bullet;
    bd.enabled = def.enabled;
    bd.allowSleep = false;
    bd.awake = true;
    const BodyId id{impl_->nextBody++};
    bd.userData.pointer = id.value;
    BodyRec rec;
    rec.body = impl_->world.CreateBody(&bd);
    rec.userData = def.userData;
    rec.mass = def.mass > 0 && std::isfinite(def.mass) ? def.mass : 1;
    impl_->bodies.emplace(id, std::move(rec));
    return id;
}

FixtureId PhysicsWorld::addBox(BodyId body, const FixtureDef& def) {
    BodyRec* rec = impl_->live(body);
    if (!rec) return {};
    // Box2D needs a real polygon; a box thinner than its skin would have no area.
    constexpr float kMinHalf = 0.005f;
    // Written as a negated >= so that NaN sizes fail too. A refused box gives back an empty id and
    // leaves the body unchanged.
    if (!(def.halfSize.x >= kMinHalf && def.halfSize.y >= kMinHalf) || !finite(def.halfSize) ||
        !finite(def.offset)) {
        return {};
    }
    b2PolygonShape shape;
    shape.SetAsBox(def.halfSize.x, def.halfSize.y, toB2(def.offset), 0);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = def.sensor;
    fd.friction = 0;  // bodies slide along what stops them instead of sticking to it
    fd.restitution = 0;
    // Only a starting value: spreadMass sets the real density below, and does so again for the
    // older fixtures, since each new box changes everyone's share.
    fd.density = 0;
    fd.filter.categoryBits = def.filter.category;
    fd.filter.maskBits = def.filter.mask;
    // Group 0 leaves the decision to the category and mask bits; a shared non-zero group would
    // override them.
    fd.filter.groupIndex = 0;
    const FixtureId id{impl_->nextFixture++};
    fd.userData.pointer = id.value;
    FixtureRec fr;
    fr.fixture = rec->body->CreateFixture(&fd);
    fr.body = body;
    fr.userData = def.userData;
    fr.sensor = def.sensor;
    fr.area = 4 * def.halfSize.x * def.halfSize.y;
    impl_->fixtures.emplace(id, fr);
    rec->fixtures.push_back(id);
    impl_->spreadMass(*rec);
    return id;
}

void PhysicsWorld::destroyBody(BodyId body) {
    BodyRec* rec = impl_->live(body);
    if (!rec) return;
    // Must come while the fixture records still exist. Outside a delivery the Exits wait for the
    // next step or flushNotices; inside one, the running loop sends them. The destroyed body gets
    // none itself, as it is no longer live by then.
    impl_->dropPairsOf(body);
    if (impl_->delivering) {
        rec->dead = true;
        impl_->doomed.push_back(body);
        return;
    }
    impl_->eraseBody(body);
}

bool PhysicsWorld::exists(BodyId body) const {
    return impl_->live(body) != nullptr;
}

void PhysicsWorld::setType(BodyId body, BodyType type) {
    BodyRec* rec = impl_->live(body);
    if (!rec || rec->body->GetType() == toBox2d(type)) return;
    // Box2D drops the body's contacts here; the next step makes the ones that still apply.
    impl_->dropPairsOf(body);
    rec->body->SetType(toBox2d(type));
    if (type == BodyType::Static) rec->moving = false;
    impl_->spreadMass(*rec);
    rec->body->SetAwake(true);
}

BodyType PhysicsWorld::type(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    return rec ? fromBox2d(rec->body->GetType()) : BodyType::Static;
}

void PhysicsWorld::setEnabled(BodyId body, bool on) {
    BodyRec* rec = impl_->live(body);
    if (!rec || rec->body->IsEnabled() == on) return;
    // Needed for the same reason as in setType. Enabling needs no such call: new contacts are
    // found by the next step.
    if (!on) impl_->dropPairsOf(body);
    rec->body->SetEnabled(on);
}

bool PhysicsWorld::enabled(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    return rec && rec->body->IsEnabled();
}

void PhysicsWorld::setPosition(BodyId body, Vec2 p) {
    BodyRec* rec = impl_->live(body);
    if (!rec || !finite(p)) return;
    // A jump, not a move: the angle becomes 0, while the velocity and any waiting moveTowards
    // target are kept. Overlaps change only when the next step tests them.
    rec->body->SetTransform(toB2(p), 0);
}

Vec2 PhysicsWorld::position(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    return rec ? fromB2(rec->body->GetPosition()) : Vec2{};
}

Vec2 PhysicsWorld::velocity(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    return rec ? fromB2(rec->body->GetLinearVelocity()) : Vec2{};
}

float PhysicsWorld::mass(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    // This is Box2D's figure, not the mass asked for: static and kinematic bodies answer 0.
    return rec ? rec->body->GetMass() : 0;
}

void PhysicsWorld::setFilter(FixtureId fixture, Filter filter) {
    const uint16_t category = filter.category, mask = filter.mask;
    const FixtureRec* fr = impl_->fixtureRec(fixture);
    if (!fr || !impl_->live(fr->body)) return;
    b2Filter f = fr->fixture->GetFilterData();
    if (f.categoryBits == category && f.maskBits == mask) return;
    f.categoryBits = category;
    f.maskBits = mask;
    fr->fixture->SetFilterData(f);  // pairs that stop colliding end in the next step
}

void PhysicsWorld::setBodyFilter(BodyId body, Filter filter) {
    const BodyRec* rec = impl_->live(body);
    if (!rec) return;
    for (FixtureId f : rec->fixtures) setFilter(f, filter);
}

uint16_t PhysicsWorld::category(FixtureId fixture) const {
    const FixtureRec* fr = impl_->fixtureRec(fixture);
    return fr ? fr->fixture->GetFilterData().categoryBits : 0;
}

uint16_t PhysicsWorld::mask(FixtureId fixture) const {
    const FixtureRec* fr = impl_->fixtureRec(fixture);
    return fr ? fr->fixture->GetFilterData().maskBits : 0;
}

uint64_t PhysicsWorld::userData(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    return rec ? rec->userData : 0;
}

uint64_t PhysicsWorld::fixtureUserData(FixtureId fixture) const {
    const FixtureRec* fr = impl_->fixtureRec(fixture);
    return fr ? fr->userData : 0;
}

BodyId PhysicsWorld::fixtureBody(FixtureId fixture) const {
    const FixtureRec* fr = impl_->fixtureRec(fixture);
    // Records of a destroyed body stay until the delivery ends, so the body is checked here.
    // category, mask and fixtureUserData make no such check and keep answering for those fixtures
    // meanwhile.
    return fr && impl_->live(fr->body) ? fr->body : BodyId{};
}

std::vector<FixtureId> PhysicsWorld::fixtures(BodyId body) const {
    const BodyRec* rec = impl_->live(body);
    return rec ? rec->fixtures : std::vector<FixtureId>{};
}

// Only stores the target, so the last call before a step wins. One step uses it up, whether or not
// the body arrives; a longer move needs a new call for each step.
void PhysicsWorld::moveTowards(BodyId body, Vec2 target) {
    BodyRec* rec = impl_->live(body);
    if (!rec || rec->body->GetType() == b2_staticBody || !finite(target)) return;
    rec->moving = true;
    rec->target = target;
}

void PhysicsWorld::setContactListener(BodyId body, Listener listener) {
    if (BodyRec* rec = impl_->live(body)) rec->contact = std::move(listener);
}

void PhysicsWorld::setSensorListener(BodyId body, Listener listener) {
    if (BodyRec* rec = impl_->live(body)) rec->sensor = std::move(listener);
}

void PhysicsWorld::step(float dt) {
    // Refuses calls made by listeners, which would start a delivery inside a delivery. The form
    // !(dt > 0) turns away NaN along with zero and negative times.
    if (impl_->inStep || impl_->delivering || !(dt > 0) || !std::isfinite(dt)) return;
    std::vector<b2Body*> moved;
    for (auto& [id, rec] : impl_->bodies) {
        if (!rec.moving) continue;
        rec.moving = false;
        Vec2 travel = rec.target - fromB2(rec.body->GetPosition());
        float len = travel.length();
        // Shortens the travel but keeps its direction, so a target beyond kMaxStepTravel is not
        // reached in one step.
        if (len > kMaxStepTravel) travel = travel * (kMaxStepTravel / len);
        // The speed that covers the travel in exactly one step if nothing blocks it: 0.5 units
        // with dt 0.02 gives 25 units per second.
        rec.body->SetLinearVelocity(toB2(travel * (1 / dt)));
        rec.body->SetAwake(true);
        moved.push_back(rec.body);
    }
    impl_->inStep = true;
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    // Box2D tests contacts before it moves bodies; a zero-length step tests them again where
    // the bodies ended, so the notices describe the positions the listeners see.
    impl_->world.Step(0, kVelocityIterations, kPositionIterations);
    impl_->inStep = false;
    // Stops the bodies from coasting on in later steps. It must come before deliver, whose
    // listeners may destroy bodies and leave these pointers dangling; listeners therefore read a
    // velocity of zero for moved bodies.
    for (b2Body* b : moved) b->SetLinearVelocity(b2Vec2(0, 0));
    impl_->deliver(true);
}

void PhysicsWorld::flushNotices() {
    if (impl_->inStep || impl_->delivering) return;
    // Sends what is queued, such as the Exits of a destroyed or disabled body, without moving time
    // on and without any stays.
    impl_->deliver(false);
}

namespace {

class PointQuery : public b2QueryCallback {
  public:
    explicit PointQuery(b2Vec2 p) : p_(p) {}
    bool ReportFixture(b2Fixture* f) override {
        // QueryAABB reports fixtures whose bounding boxes meet the search box, so the exact shape
        // is tested here. Returning true keeps the search going through all candidates.
        if (f->TestPoint(p_)) hits.push_back(f);
        return true;
    }
    std::vector<b2Fixture*> hits;

  private:
    b2Vec2 p_;
};

}  // namespace

std::vector<FixtureId> PhysicsWorld::queryPointFixtures(Vec2 p) const {
    std::vector<FixtureId> out;
    if (!finite(p)) return out;
    PointQuery q(toB2(p));
    b2AABB box;
    box.lowerBound = toB2(p) - b2Vec2(0.001f, 0.001f);
    box.upperBound = toB2(p) + b2Vec2(0.001f, 0.001f);
    impl_->world.QueryAABB(&q, box);
    for (b2Fixture* f : q.hits) {
        const FixtureId id{static_cast<uint32_t>(f->GetUserData().pointer)};
        // Drops fixtures of bodies destroyed earlier in the current delivery, which Box2D still
        // holds.
        if (fixtureBody(id)) out.push_back(id);
    }
    // Sorted by id, so the answer does not depend on the order in which Box2D's search tree
    // reports hits.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<BodyId> PhysicsWorld::queryPoint(Vec2 p) const {
    std::vector<BodyId> out;
    for (FixtureId f : queryPointFixtures(p)) out.push_back(fixtureBody(f));
    std::sort(out.begin(), out.end());
    // A body with several fixtures under the point is listed once.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

size_t PhysicsWorld::bodyCount() const {
    size_t n = 0;
    // Bodies waiting for the end of a delivery are still in the map but no longer count.
    for (const auto& [id, rec] : impl_->bodies) n += rec.dead ? 0 : 1;
    return n;
}

}  // namespace ch
