#include "app/cubeharbor/WindowBot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "app/scene/Game.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {
constexpr float kStepPixels = 24;  // how far the finger moves in a frame
constexpr int kThinkFrames = 12;   // pause between moves, so a person can follow
constexpr int kNothingToDoFrames = 30;
constexpr int kReadFrames = 60;  // a card stays a second before the bot taps it away

// Buttons of cards in the way of play that the bot taps to go on: a full-screen ad (its
// close button may count down first), a skill's introduction and its guiding hand.
constexpr const char* kDismissButtons[] = {"AdCard/CloseButton", "NewPlayPop/OkButton",
                                           "HandOnClick"};

bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The first shown node with a button whose path ends with one of kDismissButtons (a card
// shrunk away to nothing is not shown).
ch::Node* dismissButton(ch::Node& node) {
    if (!node.activeSelf()) return nullptr;
    const ch::Vec3 scale = node.lossyScale();
    if (std::fabs(scale.x) < 0.01f || std::fabs(scale.y) < 0.01f) return nullptr;
    if (node.button()) {
        const std::string path = node.path();
        for (const char* suffix : kDismissButtons)
            if (endsWith(path, suffix)) return &node;
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        if (ch::Node* found = dismissButton(*node.child(i))) return found;
    return nullptr;
}
}  // namespace

void WindowBot::letGo(Game& game) {
    if (carrying_ || tapping_) game.pointerUpScreen(pointer_);
    carrying_ = tapping_ = false;
    path_.clear();
}

void WindowBot::step(Game& game) {
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (!game.ready()) return;
    // A card in the way: tap it away as a player would (it may take a few taps while an ad's
    // close button still counts down).
    ch::Node* close = carrying_ || tapping_ ? nullptr : dismissButton(game.engine().root());
    // Read the card first: a tap while it still opens is not what a player does.
    dismissSeenFrames_ = close && close == dismissSeen_ ? dismissSeenFrames_ + 1 : 0;
    dismissSeen_ = close;
    if (close && dismissSeenFrames_ < kReadFrames) return;
    if (close) {
        pointer_ = game.worldToScreen(close->worldPosition().xy());
        game.pointerDownScreen(pointer_);
        tapping_ = true;
        dismissSeenFrames_ = 0;
        return;
    }
    if (tapping_) {
        game.pointerUpScreen(pointer_);
        tapping_ = false;
        waitFrames_ = kThinkFrames;
        return;
    }
    if (carrying_) {
        const ch::Vec2 target = path_.front();
        const ch::Vec2 d = target - pointer_;
        const float distance = d.length();
        if (distance <= kStepPixels) {
            pointer_ = target;
            path_.erase(path_.begin());
        } else {
            pointer_ = pointer_ + d * (kStepPixels / distance);
        }
        if (path_.empty()) {
            game.pointerUpScreen(pointer_);
            carrying_ = false;
            waitFrames_ = kThinkFrames;
        } else {
            game.pointerMoveScreen(pointer_);
        }
        return;
    }
    const BoardView board = game.board();
    if (board.gameOver || !game.isSettled()) return;
    BoardGeometry geo;
    geo.cellCenter = [&game](int col, int row) {
        if (row <= 8) return game.cellCenter(col, row);
        const ch::Vec2 top = game.cellCenter(col, 8);
        return ch::Vec2{top.x, top.y + game.cellPitch() * static_cast<float>(row - 8)};
    };
    const std::optional<BotMove> move = bot_->choose(board, geo, random_);
    if (!move || move->path.empty()) {
        waitFrames_ = kNothingToDoFrames;
        return;
    }
    pointer_ = game.worldToScreen(game.cellCenter(move->col, move->row));
    path_.clear();
    for (const ch::Vec2& p : move->path) path_.push_back(game.worldToScreen(p));
    game.pointerDownScreen(pointer_);
    carrying_ = true;
}
