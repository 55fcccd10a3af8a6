// Small shared steps of the screens: texts and clicks on nodes, the stored guide flag, the
// cash display rule, and the calls out to sound and the event logs.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/EventId.h"
#include "outlets/AudioClipName.h"

namespace ch {
class Engine;
class Node;
}  // namespace ch

namespace screens {

// Sets a node's text (sized to its box when it has a TextFit).
void setText(ch::Node* n, const std::string& text);
std::string textOf(ch::Node* n);
// Adds a click handler to the node's button (nothing when the node has none).
void onClick(ch::Node* n, std::function<void()> fn);
void setActive(ch::Node* n, bool active);
// Turns the node a full turn every `seconds`, evenly and for ever (rays, lights behind a
// reward); the tween's target is the node, so killTarget(node) stops it.
void turnForever(ch::Engine& engine, ch::Node* n, float seconds);
// Runs the button's click handlers as a tap would (nothing when it is not interactable).
void press(ch::Node* button);
bool active(ch::Node* n);

bool guideFinished(const ch::Engine& engine);  // stored "new_user"
bool cashHidden(const ch::Engine& engine);     // the apple_pie switch is "apple"
// The player's stored country is one where cash is paid out in dollars (by PayPal).
bool paypalCountry(ch::Engine& engine);
// The stored cash as the player sees it: divided by 100 with decimals in the PayPal
// countries, the whole number elsewhere.
std::string cashText(ch::Engine& engine, int cash);
// The cash note's picture: with a dollar sign in the PayPal countries.
std::string cashIcon(ch::Engine& engine);
// Gives a cash counter's icon (a child named "Icon") the player's note.
void showCashIcon(ch::Engine& engine, ch::Node* counter);

void playUISound(ch::Engine& engine, AudioClipName clip);
void sendEvent(ch::Engine& engine, int code, std::optional<std::string> p1 = std::nullopt);
void postAttribution(ch::Engine& engine, EVENT_ID id, const std::vector<std::string>& values = {});

}  // namespace screens
