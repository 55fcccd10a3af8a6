// One picture page of the theme tab: the frame with the owned pieces on it, the lock of a
// picture not yet unlocked, or the whole picture once finished; it adds pieces (revealed in
// place or flying in) and runs the completion shine.
#pragma once
#include <functional>
#include <string>

#include "backend/ConfigRecords.h"
#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class PuzzleItem : public ch::Behaviour {
  public:
    using Done = std::function<void()>;

    // Set with the scene.
    ch::Node* puzzleBG = nullptr;   // the frame or the finished picture; pieces are its children
    ch::Node* lockImage = nullptr;  // shown while the picture is locked
    float pageWidth = 460;          // the side of puzzleBG, interface units

    PackageData packageData;
    std::string id;
    bool canUnlock = true;  // false while a bought piece is on its way
    bool newText = false;   // set by the first-package guide, cleared when a piece lands

    // Shows the stored state of picture `puzzleName`.
    void initPuzzleItem(const std::string& puzzleName);
    // The picture was just unlocked (stored by the caller): piece 0 with the reveal.
    void unlockPuzzle(const std::string& puzzleName);
    // One random missing piece, stored before it flies in; the last one finishes the picture.
    void unlockRandomPiece();
    // One piece image: revealed in place (isFirst), placed at once (isInit) or flying in.
    void addOnePiece(int index, bool isFirst, bool isInit, Done finish);

    int jigsaw() const;
    int ownedCount() const;

  private:
    void showWhole();
    void complete();
    void setCounter();
};
