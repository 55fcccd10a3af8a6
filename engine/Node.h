// A scene node: name, active flag, transform, optional drawing / interface parts and the
// behaviours attached to it. Nodes own their children; destroy is deferred to frame end.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/TextAlign.h"

namespace ch {

class Engine;
class Behaviour;

// Drawn in the world: sorted by sorting layer (EngineOptions::sortingLayers), then order.
struct SpritePart {
    std::string picture;  // name of a generated texture
    Color color;
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    Vec2 size{1, 1};  // world units before the node's scale
    // Material parameters by name ("_Gary" grey amount, "_Clip" dissolve), read when drawn.
    std::map<std::string, float> floatParams;
};

// Interface picture; material parameters by name ("_Gary", "_Clip", ...).
// A raycast target catches the pointer: buttons under it (earlier in the tree) get no click.
struct ImagePart {
    std::string picture;
    Color color;
    float fillAmount = 1;
    Vec2 size{100, 100};  // canvas units before the node's scale
    bool raycastTarget = true;
    std::map<std::string, float> floatParams;
    std::map<std::string, Vec3> vectorParams;
};

struct TextPart {
    std::string text;
    Color color;
    float fontSize = 32;
    Vec2 size{200, 50};
    TextAlign align = TextAlign::Center;
    bool raycastTarget = false;
    // Extra space after each character, in canvas units; 0 draws each line as one piece.
    float letterSpacing = 0;
};

// Clicked when the pointer is pressed and released over it (or over a raycast target below
// it in the tree): see Engine.h.
struct ButtonPart {
    bool interactable = true;
    Vec2 size{100, 100};  // hit rectangle, centred on the node, before the node's scale
    std::vector<std::function<void()>> onClick;
};

// Opacity and interactability of a whole subtree.
struct CanvasGroupPart {
    float alpha = 1;
    bool interactable = true;
};

// A line of text the player types into (drawn through the node's TextPart, with a caret at
// the end while focused; see Engine::focusedField). Edits keep it valid UTF-8 with no control
// characters, and never longer than characterLimit code points (0: no limit).
struct InputFieldPart {
    std::string text;
    std::string placeholder;  // shown, faded, while the text is empty
    size_t characterLimit = 0;
    std::vector<std::function<void()>> onSubmit;  // Enter

    // Appends what the player typed or pasted; anything past the limit is dropped. Answers
    // whether the text changed.
    bool insert(std::string_view typed);
    bool backspace();       // removes the last character
    size_t length() const;  // in characters (code points)
};

class Node {
  public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Engine& engine() const { return *engine_; }

    // Tree.
    Node* parent() const { return parent_; }
    Node* addChild(std::string name);
    // Moves this node under newParent (keeping its world position when keepWorld).
    void setParent(Node* newParent, bool keepWorld = true);
    std::vector<Node*> children() const;
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return children_[i].get(); }
    // "A/B/C" relative to this node, first match by name at each step, inactive nodes included,
    // nodes waiting to be destroyed skipped; nullptr when missing. "" is this node.
    Node* find(std::string_view path) const;
    std::string path() const;                    // names from below the root, joined by '/'
    bool isChildOf(const Node* ancestor) const;  // ancestor itself counts
    int siblingIndex() const;
    void setSiblingIndex(int index);  // clamped; the last index draws (and hits) on top

    // A modal surface owns the whole screen while it is active in the hierarchy: the
    // interface hit test sees only its subtree, and Engine::pointerTaken() tells the game
    // that nothing else may take the pointer (see Engine.h).
    bool modal() const { return modal_; }
    void setModal(bool modal);

    // Active state. Showing runs onEnable of active descendants' behaviours, hiding onDisable.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Deferred to the end of the frame; the node and its subtree are gone after that. From the
    // call on, its behaviours get no start / update / fixedUpdate.
    void destroy();
    bool destroyed() const;  // destroy() was called on this node or an ancestor

    // Transform: local position / rotation (degrees about z, never wrapped) / scale.
    Vec3 localPosition;
    float localRotation = 0;
    Vec3 localScale{1, 1, 1};
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);
    float worldRotation() const;
    void setWorldRotation(float degrees);
    Vec3 lossyScale() const;  // product of the local scales up the tree
    // Local point of this node to world, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Optional parts (created on first request with add*).
    SpritePart* sprite() { return sprite_.get(); }
    SpritePart& addSprite();
    ImagePart* image() { return image_.get(); }
    ImagePart& addImage();
    TextPart* text() { return text_.get(); }
    TextPart& addText();
    ButtonPart* button() { return button_.get(); }
    ButtonPart& addButton();
    CanvasGroupPart* canvasGroup() { return canvasGroup_.get(); }
    CanvasGroupPart& addCanvasGroup();
    InputFieldPart* inputField() { return inputField_.get(); }
    InputFieldPart& addInputField();

    // Behaviours: awake runs at once (also on an inactive node); onEnable too when the node is
    // active in the hierarchy.
    template <class T, class... Args>
    T* addBehaviour(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        attach(std::move(b));
        return raw;
    }
    template <class T>
    T* getBehaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  private:
    friend class Engine;
    Node(Engine* engine, Node* parent, std::string name);
    void attach(std::unique_ptr<Behaviour> b);

    Engine* engine_;
    Node* parent_;
    uint64_t id_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool modal_ = false;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::unique_ptr<SpritePart> sprite_;
    std::unique_ptr<ImagePart> image_;
    std::unique_ptr<TextPart> text_;
    std::unique_ptr<ButtonPart> button_;
    std::unique_ptr<CanvasGroupPart> canvasGroup_;
    std::unique_ptr<InputFieldPart> inputField_;
};

}  // namespace ch
