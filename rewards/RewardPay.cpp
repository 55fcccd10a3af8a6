/*
 * Credits cash to the wallet and flies picture notes across a layer. The two are independent:
 * flyNotes changes no balance, it only reports each arrival through landed, and the caller decides
 * what an arrival counts for.
 */
#include "rewards/RewardPay.h"

#include "economy/CashDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"

namespace rewards {

void payCash(ch::Engine& engine, int amount, std::string_view reason) {
    if (amount <= 0) return;
    // The wallet stores it and its notice moves the home and game counters.
    if (CashDataManager* wallet = CashDataManager::instance(engine))
        wallet->addCash(amount, reason);
}

std::vector<int> cashIcons(int amount) {
    return CashDataManager::payoutSplit(amount);
}

void flyNotes(ch::Engine& engine, ch::Node* layer, const std::string& picture, int count,
              ch::Node* to, std::function<void()> landed) {
    // Without a layer or notes, landed is never called, so a caller waiting for it has to handle
    // that case itself.
    if (!layer || count <= 0) return;
    auto& tw = engine.tweens();
    // Offsets from a source of their own: a flight never shifts the game's draws.
    uint64_t seed = static_cast<uint64_t>(count) * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < count; ++i) {
        ch::Node* note = layer->addChild("cashIcon");
        auto& image = note->addImage();
        image.picture = picture;
        image.size = {96, 96};
        image.raycastTarget = false;
        ch::Vec3 from{0, 0, 0};
        if (count > 1) {
            // The remainder runs from 0 to 800, so each offset lies between -0.4 and 0.4 in world
            // units. A single note skips this and starts in the centre.
            const float dx = static_cast<float>(ch::splitmix64(seed) % 801) / 1000.0f - 0.4f;
            const float dy = static_cast<float>(ch::splitmix64(seed) % 801) / 1000.0f - 0.4f;
            from = {dx, dy, 0};
        }
        note->setWorldPosition(from);
        note->localScale = {0, 0, 1};
        // With no target the note shrinks where it popped up.
        const ch::Vec3 target = to ? to->worldPosition() : from;
        auto seq = tw.sequence();
        // Note i leaves 0.15 × i seconds late and then takes 1.9 s, so the third lands after about
        // 2.2 s.
        seq.appendInterval(0.15 * i);
        seq.append(tw.scale(note, {1.3f, 1.3f, 1}, 0.5).setEase(ch::Ease::OutBack));
        seq.append(tw.rotate(note, 15, 0.15));
        seq.append(tw.rotate(note, -10, 0.15));
        seq.append(tw.rotate(note, 0, 0.1));
        seq.append(tw.scale(note, {0.5f, 0.5f, 1}, 1.0).setEase(ch::Ease::InExpo));
        seq.join(tw.move(note, target, 1.0).setEase(ch::Ease::InBack));
        // Each note holds its own copy of landed; a count across notes has to sit behind a shared
        // pointer.
        seq.onComplete([note, landed] {
            note->destroy();
            if (landed) landed();
        });
    }
}

}  // namespace rewards
