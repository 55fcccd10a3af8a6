/*
 * Builds the guide's six step hints and its closing celebration as inactive node trees under one
 * layer, and hands them to the guide. The loop index ties each step together: it selects the
 * words, sets the hint's stepIndex and fixes the place in stepObjList, so these must keep the same
 * order.
 */
#include "guide/GuideSteps.h"

#include "engine/Node.h"
#include "guide/NewPlay.h"
#include "guide/NewUser.h"
#include "screens/UiKit.h"

using namespace ui;

namespace {

// The words of each requested move, over the board while the title bar is away.
const char* const kStepWords[6] = {
    "Drag the 1 onto its twin:\nequal cubes merge",
    "Now the 2: merge it\ninto the next number",
    "Drop the 5 into\nthe empty column",
    "Carry the 3 onto the other 3",
    "Merge the two 4s",
    "Last one: merge the 5s!",
};

ch::Node* words(ch::Node* step, const std::string& name, const std::string& value) {
    ch::Node* w = group(step, name, {0, 560});
    image(w, "Back", "ui/round", {0, 0}, {640, 130}, {0.1f, 0.12f, 0.2f, 1});
    text(w, "Text", value, {0, 0}, 34);
    w->addBehaviour<NewPlayTextFade>();
    return w;
}

}  // namespace

void buildGuideSteps(ch::Node* layer, NewUser& guide) {
    for (int i = 0; i < 6; ++i) {
        ch::Node* step = group(layer, "Step" + std::to_string(i + 1));
        auto* hint = step->addBehaviour<NewPlay2>();
        // Counts from 0 while the node names count from 1: Step1 shows move 0.
        hint->stepIndex = i;
        hint->column = image(step, "Column", "ui/plain", {0, 0}, {100, 1000}, {1, 1, 1, 0.15f});
        hint->ring = image(step, "Ring", "ui/ring", {0, 0}, {118, 118}, colors::gold);
        hint->hand2 = image(step, "hand2", "icon/hand", {0, 0}, {120, 120});
        // The last step gets two captions under their own names, where the others have one called
        // Words; no choice between them is made here.
        if (i == 5) {
            words(step, "NewWord_6", kStepWords[i]);
            words(step, "NewWord_6_cash", "Last one: merge the 5s\nand cash in the cash cube!");
        } else {
            words(step, "Words", kStepWords[i]);
        }
        // The hint places its parts and starts its hand in onEnable, so a step stays off until it
        // is to be shown.
        step->setActive(false);
        guide.stepObjList.push_back(step);
    }
    ch::Node* party = group(layer, "Celebration", {0, 120});
    auto* cheer = party->addBehaviour<Newplay4>();
    cheer->New7Light = image(party, "New7Light", "ui/rays", {0, 0}, {760, 760}, colors::gold);
    // Card and texts share one group, so scaling New25 moves them as one.
    cheer->New25 = group(party, "New25");
    image(cheer->New25, "Card", "ui/round", {0, 0}, {520, 200}, {0.1f, 0.12f, 0.2f, 1});
    text(cheer->New25, "Words", "Well done!", {0, 30}, 64, colors::gold);
    text(cheer->New25, "More", "Now the board is yours", {0, -44}, 32);
    party->setActive(false);
    guide.celebration = party;
}
