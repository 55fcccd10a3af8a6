// The base of every pop-up: its card ("Window"), its close button, the guard that ignores
// presses and a second close while it closes, the game clock paused while it is up, its
// opening sound and the shared show / hide animations. A pop-up says only what is its own:
// what it shows each time (onOpen), its buttons (bind), what it does once it is open (onShown).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "outlets/AudioClipName.h"

namespace ch {
class Node;
}

class PopUp : public ch::Behaviour {
  public:
    using Done = std::function<void()>;
    // The name of every pop-up's card, the child that the show and hide animations move.
    static constexpr const char* kCard = "Window";

    // Set with the scene.
    ch::Node* Window = nullptr;
    ch::Node* CloseButton = nullptr;  // optional: Escape presses it

    // Shows the pop-up: the node becomes active and the shared steps and onOpen run.
    void open();
    // Opens as the game would with nothing to say (the script runner's `show`).
    virtual void openDefault() { open(); }
    // Hide animation, then hidden, then the clock resumes (when this pop-up paused it), then
    // `then`. Answers false, doing nothing, while a close already runs.
    bool close(Done then = nullptr);
    // The same without resuming the clock: the game is being left or another step takes it.
    bool closeLeavingClock(Done then);
    bool closing() const { return closing_; }
    // Escape on this pop-up: presses its close button; a pop-up without one ignores Escape
    // (the game is never left from inside a pop-up).
    virtual void escape();

    void awake() override;
    void onDestroy() override;
    void onEnable() final;
    void start() final;

  protected:
    struct Traits {
        bool pausesClock = true;  // the game clock stops while it is up
        std::optional<AudioClipName> openSound;
        bool animated = true;  // the shared PopUpShow / PopUpHide on Window
    };
    virtual Traits traits() const { return {}; }
    virtual void onOpen() {}
    virtual void onShown() {}
    virtual void bind() {}
    // The close button's press: a plain close unless the pop-up says otherwise.
    virtual void onCloseButton() { close(); }
    // A button of this pop-up: presses while it closes are ignored.
    void onPress(ch::Node* button, Done action);

  private:
    bool closeWith(Done then, bool resumeClock);
    bool closing_ = false;
};
