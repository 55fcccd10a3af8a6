/*
 * Shows one picture from its saved state and adds pieces to it. The keys pz_finish, pz_unlock and
 * pz_have, each followed by the id, decide between the whole picture, the lock and the loose
 * pieces. Both unlocking methods write the piece to pz_have first and then animate it through
 * addOnePiece, whose callback refreshes the counter and updates PackageManager's canClose. The
 * piece that fills the grid leads on to complete, which ends by handing the id to ThemesBar.
 */
#include "collections/PuzzleItem.h"

#include <algorithm>

#include "collections/PackageManager.h"
#include "collections/PackageRules.h"
#include "collections/ThemesBar.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// Frames of the pictures by pieces a side: "PuzzleFrame/2", "PuzzleFrame/3", ...
std::string frameOf(int n) {
    return "PuzzleFrame/" + std::to_string(n);
}
}  // namespace

int PuzzleItem::jigsaw() const {
    return package::jigsawOf(packageData);
}

int PuzzleItem::ownedCount() const {
    return static_cast<int>(SaveDataManger::of(engine()).GetIntArray(Config::pz_have + id).size());
}

void PuzzleItem::initPuzzleItem(const std::string& puzzleName) {
    id = puzzleName;
    // The record is copied before the frame is chosen, because jigsaw() reads the cut from
    // packageData.
    if (auto* pm = PackageManager::instance(engine()))
        if (const PackageData* p = pm->findPackageItemWithId(id)) packageData = *p;
    if (puzzleBG && puzzleBG->image()) puzzleBG->image()->picture = frameOf(jigsaw());
    const SaveDataManger save = SaveDataManger::of(engine());
    // Finished is tested first: the whole picture replaces the pieces, so none are built for it.
    if (save.GetBool(Config::pz_finish + id)) {
        showWhole();
        screens::setActive(lockImage, false);
        return;
    }
    if (!save.GetBool(Config::pz_unlock + id)) {
        screens::setActive(lockImage, true);
        return;
    }
    screens::setActive(lockImage, false);
    // Indexes outside the present cut are skipped; with 3 pieces a side only 0 to 8 are drawn.
    for (int32_t index : save.GetIntArray(Config::pz_have + id))
        if (index >= 0 && index < jigsaw() * jigsaw()) addOnePiece(index, false, true, nullptr);
}

void PuzzleItem::showWhole() {
    if (puzzleBG && puzzleBG->image()) puzzleBG->image()->picture = "PuzzleImage/" + id;
}

void PuzzleItem::setCounter() {
    PackageManager* pm = PackageManager::instance(engine());
    if (pm && pm->themesBar) pm->themesBar->setCounter(ownedCount(), jigsaw() * jigsaw());
}

void PuzzleItem::unlockPuzzle(const std::string& puzzleName) {
    id = puzzleName;
    screens::playUISound(engine(), AudioClipName::Puzzle_PackageUnlockPuzzle);
    screens::setActive(lockImage, false);
    SaveDataManger save = SaveDataManger::of(engine());
    std::vector<int32_t> have = save.GetIntArray(Config::pz_have + id);
    // Run this once per picture: piece 0 is appended without a search for it, and ownedCount is
    // simply the list's length.
    have.push_back(0);
    save.SetIntArray(Config::pz_have + id, have);
    // Both flags are set, so the piece is put in its slot at once and the callback comes from the
    // end of the reveal.
    addOnePiece(0, true, true, [this] {
        setCounter();
        if (auto* pm = PackageManager::instance(engine())) pm->canClose = true;
    });
}

void PuzzleItem::unlockRandomPiece() {
    const int n = jigsaw();
    SaveDataManger save = SaveDataManger::of(engine());
    std::vector<int32_t> have = save.GetIntArray(Config::pz_have + id);
    // Collects the indexes not yet owned, so a draw cannot repeat a piece. With 3 a side and {0,
    // 4} stored, 7 candidates remain.
    std::vector<int> candidates;
    for (int i = 0; i < n * n; ++i)
        if (std::find(have.begin(), have.end(), i) == have.end()) candidates.push_back(i);
    if (candidates.empty()) return;  // a finished picture sells nothing
    screens::playUISound(engine(), AudioClipName::Puzzle_PackageUnlockPuzzle);
    // Cleared until the piece lands. This method does not test canUnlock itself, so callers have
    // to look at it before asking for another piece.
    canUnlock = false;
    PackageManager* pm = PackageManager::instance(engine());
    if (pm) pm->canClose = false;
    const int index = candidates[static_cast<size_t>(
        engine().random().range(0, static_cast<int>(candidates.size()) - 1))];
    // Stored before it flies: a piece in flight is owned if the game stops.
    have.push_back(index);
    save.SetIntArray(Config::pz_have + id, have);
    // The save already holds the new piece, so ownedCount includes it here: at 2 a side the fourth
    // piece makes 4 >= 4 and completes the picture. In that case canClose is not given back here,
    // as the shine and finishPuzzle are still to come.
    addOnePiece(index, false, false, [this, n] {
        setCounter();
        newText = false;
        PackageManager* pm = PackageManager::instance(engine());
        if (ownedCount() >= n * n)
            complete();
        else if (pm)
            pm->canClose = true;
        canUnlock = true;
    });
}

// The flags choose who calls finish: the reveal when isFirst is set, the landing when neither is
// set, and nobody for isInit alone. Set isFirst only together with isInit, otherwise the reveal
// and the flight would each call it.
void PuzzleItem::addOnePiece(int index, bool isFirst, bool isInit, Done finish) {
    if (!puzzleBG) return;
    const int n = jigsaw();
    const package::PieceSource source =
        package::pieceSource(index, n, package::kPicturePixels, package::kPicturePixels);
    const package::PieceSlot slot = package::pieceSlot(index, n, pageWidth);
    ch::Node* piece = puzzleBG->addChild("Piece" + std::to_string(index));
    auto& im = piece->addImage();
    im.picture = package::piecePicture(id, source);
    im.size = {slot.side, slot.side};
    im.raycastTarget = false;
    // Slots are measured from the frame's top-left corner; the frame's origin is its centre.
    const ch::Vec3 at{slot.x - pageWidth / 2, slot.y + pageWidth / 2, 0};
    auto& tw = engine().tweens();
    if (isFirst) {
        // Set before the tween because the tween waits 0.1; the piece would otherwise be drawn
        // without the clip value during the delay.
        im.floatParams["_Clip"] = 1.3f;
        tw.valueFromTo(
              1.3f, -0.5f,
              [piece](float v) {
                  if (piece->image()) piece->image()->floatParams["_Clip"] = v;
              },
              1)
            .setDelay(0.1)
            .setTarget(piece)
            .onComplete([piece, finish] {
                if (piece->image()) piece->image()->floatParams.erase("_Clip");
                if (finish) finish();
            });
    }
    if (isInit) {
        piece->localPosition = at;
        return;
    }
    screens::playUISound(engine(), AudioClipName::Puzzle_Packagemove);
    if (auto* tac = TweenAniController::instance(engine())) {
        tac->ThemesMove(piece, at.x, at.y, slot.side, std::move(finish));
        return;
    }
    // Without the controller there is no flight, but the callback still has to run, since it is
    // what sets canUnlock again.
    piece->localPosition = at;
    if (finish) finish();
}

void PuzzleItem::complete() {
    if (!puzzleBG || !puzzleBG->image()) return;
    showWhole();
    // Goes by the name prefix given in addOnePiece, so other children of puzzleBG stay. A renamed
    // piece would be left lying on the whole picture.
    for (ch::Node* c : puzzleBG->children())
        if (c->name().rfind("Piece", 0) == 0) c->destroy();
    puzzleBG->image()->floatParams["_LightPower"] = 1;
    screens::playUISound(engine(), AudioClipName::Puzzle_PackageFinishPuzzle);
    ch::Node* bg = puzzleBG;
    // The id is copied because initPuzzleItem or unlockPuzzle may give this page another one
    // before the shine ends.
    const std::string done = id;
    engine()
        .tweens()
        .valueFromTo(
            -0.3f, 0.3f,
            [bg](float v) {
                if (bg->image()) bg->image()->floatParams["_LightOffset"] = v;
            },
            1)
        .setTarget(bg)
        .onComplete([this, bg, done] {
            // Both shine values are removed again, leaving the picture with its ordinary look
            // before ThemesBar takes over.
            if (bg->image()) {
                bg->image()->floatParams.erase("_LightPower");
                bg->image()->floatParams.erase("_LightOffset");
            }
            if (auto* pm = PackageManager::instance(engine()))
                if (pm->themesBar) pm->themesBar->finishPuzzle(done);
        });
}
