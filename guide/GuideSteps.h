// The guide's node trees over the board: the six step hints and the closing celebration,
// handed to the guide component.
#pragma once

namespace ch {
class Node;
}
class NewUser;

void buildGuideSteps(ch::Node* layer, NewUser& guide);
