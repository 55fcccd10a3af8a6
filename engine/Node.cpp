/*
 * Keeps the scene tree and works out world transforms by walking parent links. Each parent owns
 * its children through unique pointers, so moving a node means moving that pointer between lists.
 * World values are computed on request from the local ones, never cached here. Changes that can
 * alter whether a node is active are passed to the engine, which reconciles the behaviours
 * concerned. Destruction is only marked and queued here.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ch {

namespace {
// Positive degrees turn x towards y: (1, 0) by 90 gives about (0, 1). The trigonometry runs in
// double to limit rounding error.
Vec2 rotated(Vec2 v, float degrees) {
    const double r = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y)};
}
// A zero scale has no inverse; answering 0 keeps infinities and NaN out of the transforms.
float safeDiv(float a, float b) {
    return b == 0 ? 0 : a / b;
}
}  // namespace

Node::Node(Engine* engine, Node* parent, std::string name)
    : engine_(engine), parent_(parent), id_(engine->nextNodeId_++), name_(std::move(name)) {}

Node::~Node() {
    // Children go first; then this node's behaviours leave every engine list (normally
    // tearDown has already run their callbacks).
    children_.clear();
    engine_->forgetNode(this);
    behaviours_.clear();
}

Node* Node::addChild(std::string name) {
    children_.push_back(std::unique_ptr<Node>(new Node(engine_, this, std::move(name))));
    return children_.back().get();
}

void Node::setParent(Node* newParent, bool keepWorld) {
    // Null means the root. The node becomes the last child of its new parent, even when that is
    // the parent it already had.
    if (!newParent) newParent = &engine_->root();
    if (!parent_) {
        Log::write("setParent: the root has no parent");
        return;
    }
    // This also catches newParent being the node itself. Such a move would make a cycle and the
    // walks up the tree would never end.
    if (newParent->isChildOf(this)) {
        Log::write("setParent: " + name_ + " cannot go under itself");
        return;
    }
    // Read before the move, because all three depend on the old parent chain.
    const Vec3 worldPos = worldPosition();
    const float worldRot = worldRotation();
    const Vec3 worldScale = lossyScale();

    auto& from = parent_->children_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& c) { return c.get() == this; });
    // Ownership is taken out before the erase; erasing the filled slot would delete this node.
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));

    if (keepWorld) {
        // Local values are solved against the new parent: world scale 2 under a parent scale of 4
        // becomes 0.5, and world rotation 30 under 90 becomes -60.
        const Vec3 ps = newParent->lossyScale();
        localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                      safeDiv(worldScale.z, ps.z)};
        localRotation = worldRot - newParent->worldRotation();
        localPosition = newParent->inverseTransformPoint(worldPos);
    }
    // The new ancestors may differ in active state, so the subtree is checked again even though no
    // flag of its own changed.
    engine_->reconcileSubtree(this);
}

std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

Node* Node::find(std::string_view path) const {
    const Node* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" and "/A/B" find the same node as "A/B".
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& c : at->children_) {
            // The first match is final: if it lacks the rest of the path, later siblings of the
            // same name are not tried.
            if (c->name_ == part && !c->destroyPending_) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Node*>(at);
}

std::string Node::path() const {
    if (!parent_) return {};
    const std::string above = parent_->path();
    return above.empty() ? name_ : above + "/" + name_;
}

bool Node::isChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    const int from = siblingIndex();
    // The index is the final position, counted after removal: in A B C, moving A to 2 gives B C A.
    const int to = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(sib[from]);
    sib.erase(sib.begin() + from);
    sib.insert(sib.begin() + to, std::move(self));
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent the effective state stays inactive either way, so only the flag
    // changes.
    if (!parent_ || parent_->activeInHierarchy()) engine_->reconcileSubtree(this);
}

void Node::setModal(bool modal) {
    // Setting the same value again must not move the engine's count of modal nodes.
    if (modal == modal_) return;
    modal_ = modal;
    engine_->modalNodes_ += modal ? 1 : -1;
}

void Node::destroy() {
    if (!parent_) {
        Log::write("destroy: the root lives as long as the engine");
        return;
    }
    // Keeps a node from being queued twice.
    if (destroyPending_) return;
    destroyPending_ = true;
    engine_->destroyQueue_.push_back(this);
}

bool Node::destroyed() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->destroyPending_) return true;
    return false;
}

// Applies scale, then rotation, then position, and repeats in each ancestor. With scale 2,
// rotation 90 and position (5, 0), point (1, 0) becomes about (5, 2).
Vec3 Node::transformPoint(Vec3 p) const {
    const Vec2 xy = rotated({p.x * localScale.x, p.y * localScale.y}, localRotation);
    const Vec3 inParent{xy.x + localPosition.x, xy.y + localPosition.y,
                        p.z * localScale.z + localPosition.z};
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint from the root down: position, then rotation, then scale. An axis with zero
// scale answers 0, so the round trip loses that coordinate.
Vec3 Node::inverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Vec2 xy =
        rotated({inParent.x - localPosition.x, inParent.y - localPosition.y}, -localRotation);
    return {safeDiv(xy.x, localScale.x), safeDiv(xy.y, localScale.y),
            safeDiv(inParent.z - localPosition.z, localScale.z)};
}

Vec3 Node::worldPosition() const {
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

// The local position lives in the parent's space, so the parent does the conversion, not this
// node.
void Node::setWorldPosition(Vec3 p) {
    localPosition = parent_ ? parent_->inverseTransformPoint(p) : p;
}

float Node::worldRotation() const {
    float r = 0;
    for (const Node* n = this; n; n = n->parent_) r += n->localRotation;
    return r;
}

void Node::setWorldRotation(float degrees) {
    localRotation = degrees - (parent_ ? parent_->worldRotation() : 0.0f);
}

Vec3 Node::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const Node* n = this; n; n = n->parent_)
        s = {s.x * n->localScale.x, s.y * n->localScale.y, s.z * n->localScale.z};
    return s;
}

// An existing part is returned with its settings untouched, so asking again does not reset it.
template <class T>
static T& ensure(std::unique_ptr<T>& p) {
    if (!p) p = std::make_unique<T>();
    return *p;
}

SpritePart& Node::addSprite() {
    return ensure(sprite_);
}
ImagePart& Node::addImage() {
    return ensure(image_);
}
TextPart& Node::addText() {
    return ensure(text_);
}
ButtonPart& Node::addButton() {
    return ensure(button_);
}
CanvasGroupPart& Node::addCanvasGroup() {
    return ensure(canvasGroup_);
}
InputFieldPart& Node::addInputField() {
    return ensure(inputField_);
}

void Node::attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    // The order matters: the behaviour has its node, is owned and is registered before awake runs,
    // so awake can use them. Reconciling comes last, once it is marked as awoken.
    raw->node_ = this;
    behaviours_.push_back(std::move(b));
    engine_->registerBehaviour(raw);
    raw->awoken_ = true;
    raw->awake();
    engine_->reconcile(raw);
}

}  // namespace ch
