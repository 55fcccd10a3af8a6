/*
 * Plays one player's days on the full game with its screens, pressing what is shown as a policy
 * and a bot decide. Each session builds a new game over the same in-memory store, so what was
 * saved carries on into the next one. Within a session an ad on screen is handled first, then the
 * pop-up on top, then the home screen or the board. Ledger entries, ads and answers fill the tally
 * of the current day. A fault gives up the session and is recorded, and the later sessions are
 * still played.
 */
#include "app/sim/DayPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/bots/Bots.h"
#include "app/scene/Game.h"
#include "app/scene/PlayWatch.h"
#include "app/sim/Simulator.h"
#include "collections/RobloxPuzzlePanel.h"
#include "economy/CaseKeyDatamanager.h"
#include "economy/CashDataManager.h"
#include "economy/Ledger.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "guide/NewPlaySkill.h"
#include "platform/ads/LocalAdService.h"
#include "rewards/CaseAni.h"
#include "rewards/CasePanel.h"
#include "rewards/CashRewardPanel.h"
#include "rewards/ChallengePanel.h"
#include "rewards/DailyReward.h"
#include "rewards/MergeRewardPanel.h"
#include "rewards/SpinPanel.h"
#include "rewards/TaskPanel.h"
#include "rewards/WithdrawPanel_Paypal.h"
#include "screens/BoomSkillPanel.h"
#include "screens/GameOverPanel.h"
#include "screens/GamePanel.h"
#include "screens/HomePanel.h"
#include "screens/LevelChoosePanel.h"
#include "screens/PausePanel.h"
#include "screens/RevivePanel.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

// Waits are counted in frames, so kLoadFrames is 1200 and kHomeFrames 7200.
constexpr int kFps = 60;
constexpr int kLoadFrames = 20 * kFps;
constexpr int kIdleFrames = kFps / 2;  // time let pass when the bot sees no move
constexpr int kTapGapFrames = 6;       // a player's pause between two taps
constexpr int kStuckTaps = 8;  // presses of one button, and Escapes, before a pop-up is given up
constexpr int kLateButtonFrames = 3 * kFps;  // the wait for a button that comes late
constexpr int kMaxTaps = 80;                 // presses on one pop-up
constexpr int kStopsPerVisit = 2;            // wheel stops a visit at most
constexpr int kHomeFrames = 120 * kFps;
const ch::DateTime kFirstDay{2024, 3, 4, 0, 0, 0};  // a Monday

// Names as the figures show them: the withdrawal tiers are one sink.
std::string entryName(std::string_view reason) {
    if (reason.empty()) return "unnamed";
    // Searching backwards from position 0 matches a prefix only; a reason with "withdrawal"
    // further in keeps its own name.
    if (reason.rfind("withdrawal", 0) == 0) return "withdrawals";
    return std::string(reason);
}

// A button and the answer that pressing it gives. The node may be null or hidden; pick passes over
// such options.
struct Option {
    ch::Node* node = nullptr;
    Answer answer = Answer::plain;
};

// One player across all sessions. The store, the figures and the random streams last for the whole
// run, while the game is replaced every session, so pointers to nodes and pop-ups are good only as
// long as that game lives.
class DayRun {
  public:
    // Moves and answers draw from separate streams, so an offer never uses up a draw meant for a
    // move. Members are initialised in the order they are declared: seed_ must stay ahead of both
    // streams, and store_ ahead of save_.
    DayRun(const SimOptions& options, int index, SimResult& result)
        : options_(options),
          index_(index),
          result_(result),
          seed_(gameSeed(options.seed, index)),
          save_(store_),
          moves_(seed_ ^ 0x5851F42D4C957F2Dull),
          answers_(seed_ ^ 0x2545F4914F6CDD1Dull),
          bot_(makeBot(options.bot)) {
        // A player past the new-player guide, as the board simulator plays.
        save_.SetBool(Config::Sg_new_user, true);
    }

    PlayerDays play() {
        // Amounts are kept as sizes, split by direction: a gold delta of -300 adds 300 to goldOut
        // under its name. Entries that arrive while today_ is null belong to no day and are
        // dropped.
        ledger::setHook([this](ledger::Currency c, int delta, std::string_view reason) {
            if (!today_) return;
            const std::string name = entryName(reason);
            if (c == ledger::Currency::gold)
                (delta > 0 ? today_->goldIn : today_->goldOut)[name] += std::abs(delta);
            else
                (delta > 0 ? today_->cashIn : today_->cashOut)[name] += std::abs(delta);
        });
        const int sessions = std::max(1, options_.sessions);
        for (int d = 0; d < options_.days; ++d) {
            figures_.days.emplace_back();
            // Taken anew each day, because growing the vector can move the earlier tallies and
            // leave an old pointer dangling.
            today_ = &figures_.days.back();
            for (int s = 0; s < sessions; ++s) session(d, s);
            // Read through save_ after the day's last session has committed the store, so these
            // are the closing balances.
            today_->gold = save_.GetInt(Config::Sg_gold);
            today_->cash = save_.GetInt(Config::cash_number);
        }
        today_ = nullptr;
        // The hook captured this, so it has to go before the run does.
        ledger::setHook({});
        return figures_;
    }

  private:
    void session(int day, int s) {
        const double hour = sessionHour(s, std::max(1, options_.sessions));
        GameOptions o;
        // day * 64 + s differs for every session as long as a day has at most 64 of them: day 2,
        // session 3 gives 131. The shift clears the top bit of the draw.
        o.seed = BotRandom(seed_ * 31 + static_cast<uint64_t>(day * 64 + s)).next() >> 1;
        o.configDocument = options_.configDocument;
        o.screens = true;
        // With two sessions a day, the first one of the second day starts 86400 + 41400 = 127800
        // seconds after kFirstDay, at 11:30.
        o.start = kFirstDay.addSeconds(86400.0 * day + std::round(hour * 3600));
        // A long session pushes the next one later: the calendar never runs backwards.
        if (lastEnd_ && *lastEnd_ > o.start) o.start = lastEnd_->addSeconds(60);
        ch::LocalAdOptions ads;
        ads.seed = o.seed ^ 0xAD;
        o.makeAdService = ch::localAdServiceMaker(ads);
        game_ = std::make_unique<Game>(&store_, std::move(o));
        // Nothing of the last start's screens is known to this one.
        seen_ = nullptr;
        // A new game may place its objects at old addresses, so a pointer kept from the last one
        // could pass for a pop-up or button already dealt with.
        lastTap_ = nullptr;
        wanted_.reset();
        for (int i = 0; i < kLoadFrames && !game_->loaded(); ++i) frames(1);
        if (!game_->loaded()) {
            violation("the game did not load");
        } else {
            // Counted as the board figures count them; every call is passed on.
            watch_.counts = {};
            watch_.watch(*game_);
            stopsThisVisit_ = 0;
            wheelVisited_ = false;
            // The check-in and whatever else greets the player first.
            home(true);
            // With three games a session the calls get true, true, false: only the last one is
            // told that no game follows.
            for (int g = 0; g < options_.gamesPerSession && !abandoned_; ++g)
                playOne(g + 1 < options_.gamesPerSession);
            // The withdrawal pop-up and the wallet belong to the running game, so the tiers are
            // judged before it is torn down.
            noteTiers(day);
            figures_.merges += watch_.counts.merges;
            figures_.rises += watch_.counts.rises;
            figures_.cashCubes += watch_.counts.cashCubes;
        }
        // Giving up ends one session only; the next starts with the flag cleared.
        abandoned_ = false;
        // The clock is read and the store committed while the game still exists. The next session
        // starts from what the store then holds, and no earlier than a minute after this time.
        lastEnd_ = game_->engine().calendar().now();
        game_->background();
        game_->commitStore();
        game_.reset();
    }

    // On the home screen until nothing asks for the player; one visit to the wheel a session.
    void home(bool visitWheel) {
        // Each turn handles one thing and looks again from the top, since a tap can bring up an ad
        // or another pop-up. The limit counts turns, and one turn may let many frames pass.
        for (int i = 0; i < kHomeFrames; ++i) {
            if (watchAds()) continue;
            if (PopUp* top = topPopUp()) {
                answer(*top);
                continue;
            }
            HomePanel* hp = HomePanel::instance(game_->engine());
            if (visitWheel && !wheelVisited_ && hp && shown(hp->SpinButton) &&
                game_->engine().tweens().endingCount() == 0) {
                // Set before the tap, so the wheel is tried once a session even if the tap opens
                // nothing.
                wheelVisited_ = true;
                stopsThisVisit_ = 0;
                tap(hp->SpinButton);
                frames(kFps);
                continue;
            }
            // Rest is accepted only after more than 60 turns, which leaves time for a greeting
            // that comes up late.
            if (game_->engine().tweens().endingCount() == 0 && i > kFps) return;
            frames(1);
        }
        // Recorded without giving up the session: its games are still tried.
        violation("the home screen did not come to rest");
    }

    // One game from the home screen (or from the game-over screen's restart). The last one
    // of a session leaves the game on its game-over screen.
    void playOne(bool more) {
        Engine& e = game_->engine();
        HomePanel* hp = HomePanel::instance(e);
        LevelChoosePanel* lc = LevelChoosePanel::instance(e);
        GamePanel* gp = GamePanel::instance(e);
        if (!gp) return abandon("no game screen");
        // Counted at the start, so a game that is cut or given up counts too.
        ++today_->games;
        const int64_t start = frames_;
        // The limit holds for this game alone and is in simulated time: 10 minutes are 36000
        // frames, however fast they run.
        const int64_t limit = static_cast<int64_t>(options_.maxMinutes * 60 * kFps);
        bool caseTried = false;
        // One counter serves two waits: presses of the play button, given up after 60, and frames
        // with the board not at rest, given up after 7200. A settled board sets it back to zero.
        int stuck = 0;
        while (!abandoned_) {
            if (watchAds()) continue;
            if (PopUp* top = topPopUp()) {
                // The game-over pop-up ends this game and so is not passed to answer. It can be
                // handed over while its animations still run, which is why endGame waits for the
                // restart button.
                if (dynamic_cast<GameOverPanel*>(top)) {
                    endGame(*top, more);
                    return;
                }
                answer(*top);
                continue;
            }
            // The way into a game: home's play button, then the level choice's start.
            if (lc && shown(lc->node()) && !shown(gp->node())) {
                // Nothing is pressed while animations that come to an end are still running.
                if (game_->engine().tweens().endingCount() > 0 || !shown(lc->startButton)) {
                    frames(1);
                    continue;
                }
                tap(lc->startButton);
                frames(kTapGapFrames);
                continue;
            }
            if (hp && shown(hp->node()) && !shown(gp->node())) {
                if (game_->engine().tweens().endingCount() > 0) {
                    frames(1);
                    continue;
                }
                tap(hp->PlayButton);
                frames(kTapGapFrames);
                if (++stuck > 60) return abandon("the play button did not lead to a game");
                continue;
            }
            // Tested below the ad and pop-up branches, so whatever covers the board is dealt with
            // first, though its frames count towards the limit.
            if (frames_ - start >= limit) {
                // Cut by the time limit: the pause screen's restart, or the session ends.
                if (!more) return;
                tap(gp->PauseButton);
                frames(kFps);
                if (PausePanel* pp = popUp<PausePanel>()) {
                    tap(pp->RestartButton);
                    frames(kFps);
                }
                return;
            }
            if (shown(gp->tapToPlay)) {
                tap(gp->tapToPlay);
                continue;
            }
            if (shown(gp->tapToPlay2)) {
                tap(gp->tapToPlay2);
                continue;
            }
            // A board that is already lost is waited on as well: the game-over branch above
            // returns only once its pop-up is up.
            if (!game_->isSettled() || game_->board().gameOver) {
                frames(1);
                if (++stuck > 120 * kFps) return abandon("the board did not come to rest");
                continue;
            }
            stuck = 0;
            if (!caseTried) {
                CaseKeyDatamanager* keys = CaseKeyDatamanager::instance(e);
                // The policy is asked only when there are enough keys, so no draw is spent before
                // that. A yes sets caseTried and the row is tapped at most once a game; after a
                // no, the next settled turn asks again.
                if (keys && keys->keyCount() >= CaseKeyDatamanager::kKeysPerCase &&
                    policy().answer("case", answers_) != Answer::refuse) {
                    caseTried = true;
                    if (ch::Node* row = find("GamePanel/TitleBar/CaseKeys")) tap(row);
                    continue;
                }
            }
            // bubbleSeen_ makes this one draw for each showing of the bubble: it stays set while
            // the bubble is up and is cleared below once the bubble is gone. Without it, a refused
            // bubble would be asked about before every move.
            if (ch::Node* bubble = find("GamePanel/Bubble"); shown(bubble) && !bubbleSeen_) {
                bubbleSeen_ = true;
                if (policy().answer("bomb", answers_) != Answer::refuse) {
                    tap(bubble);
                    continue;
                }
            }
            if (!shown(find("GamePanel/Bubble"))) bubbleSeen_ = false;
            move();
        }
    }

    void endGame(PopUp& over, bool more) {
        const BoardView b = game_->board();
        // move() notes the board before it plays, so what the last move reached is picked up here.
        figures_.bestMax = std::max(figures_.bestMax, b.nowMax);
        figures_.bestScore = std::max(figures_.bestScore, b.score);
        if (!more) return;
        auto* panel = dynamic_cast<GameOverPanel*>(&over);
        // The button may come late; up to 180 frames are given to it.
        for (int i = 0; i < 3 * kFps && panel && !shown(panel->RestartButton); ++i) frames(1);
        tap(panel ? panel->RestartButton : nullptr);
        frames(kFps);
    }

    void move() {
        Game& game = *game_;
        BoardGeometry geo;
        // The game is asked for centres only up to row 8. Higher rows are built from that one: row
        // 10 lies two cell pitches above row 8.
        geo.cellCenter = [&game](int col, int row) {
            if (row <= 8) return game.cellCenter(col, row);
            const ch::Vec2 top = game.cellCenter(col, 8);
            return ch::Vec2{top.x, top.y + game.cellPitch() * static_cast<float>(row - 8)};
        };
        const BoardView board = game.board();
        figures_.bestMax = std::max(figures_.bestMax, board.nowMax);
        figures_.bestScore = std::max(figures_.bestScore, board.score);
        const std::optional<BotMove> m = bot_->choose(board, geo, moves_);
        // No move is no fault: half a second passes and the caller looks at the board again.
        if (!m) {
            frames(kIdleFrames);
            return;
        }
        ++figures_.moves;
        // As the script runner plays a move: press, drag in steps of 16 pixels, release.
        ch::Vec2 at = game.worldToScreen(game.cellCenter(m->col, m->row));
        // A frame follows each pointer event, so that the game ticks between press, drag and
        // release.
        game.pointerDownScreen(at);
        frames(1);
        for (const ch::Vec2& p : m->path) {
            const ch::Vec2 to = game.worldToScreen(p);
            const ch::Vec2 from = at;
            // A leg of 40 pixels takes 3 steps of about 13.3 pixels. The minimum of 1 keeps a leg
            // of no length from dividing by zero, and the last step uses the target itself, so no
            // rounding error is carried into the next leg.
            const int steps =
                std::max(1, static_cast<int>(std::ceil((to - from).length() / 16.0f)));
            for (int i = 1; i <= steps; ++i) {
                at = i == steps ? to : from + (to - from) * (static_cast<float>(i) / steps);
                game.pointerMoveScreen(at);
                frames(1);
            }
            frames(3);
        }
        game.pointerUpScreen(at);
        frames(1);
    }

    // A full-screen ad on screen: a video is watched to its end, an interstitial closed at
    // once. Answers whether one was up.
    bool watchAds() {
        // With no ad service, or one of another type, the cast gives null and the player sees no
        // ads.
        auto* service = dynamic_cast<ch::LocalAdService*>(game_->adService());
        if (!service || !service->onScreen()) return false;
        const bool rewarded = service->shownKind() == ch::AdKind::Rewarded;
        // Only a quarter of a second passes per call; true sends the caller round its loop until
        // the video has run out. The video is not counted yet, so it enters the tally once.
        if (rewarded && service->secondsLeft() > 0) {
            frames(kFps / 4);
            return true;
        }
        // Kind and placement are read before the tap, as closing the card ends the showing they
        // describe.
        if (rewarded)
            ++today_->videos[service->shownPlacement()];
        else
            ++today_->interstitials;
        tap(find(ch::LocalAdService::kCloseButtonPath));
        frames(kFps / 2);
        if (service->onScreen()) abandon("the ad card did not close");
        return true;
    }

    // The pop-up on top, once it has finished opening or closing.
    PopUp* topPopUp() {
        UIManager* ui = game_->screens().ui;
        PopUp* top = ui ? ui->topPopUp() : nullptr;
        if (!top) {
            // Forgetting the pop-up here makes the same panel count as a new one when it opens
            // again.
            seen_ = nullptr;
            return nullptr;
        }
        if (top->closing() || game_->engine().tweens().endingCount() > 0) {
            frames(1);
            // waited_ adds up over calls and goes back to zero once a pop-up is at rest, so only
            // an unbroken wait of more than 3600 calls gives up the session.
            if (++waited_ > 60 * kFps) {
                waited_ = 0;
                abandon("a pop-up's animations never ended");
            }
            // A closing pop-up is reported as none, so the caller goes on to what lies beneath.
            // One that is still animating is returned, and answer lets a frame pass instead of
            // pressing.
            return top->closing() ? nullptr : top;
        }
        waited_ = 0;
        return top;
    }

    // One answer to the pop-up on top, as the policy says.
    void answer(PopUp& p) {
        if (game_->engine().tweens().endingCount() > 0) {
            frames(1);
            return;
        }
        // The tap counts, the drawn answer and the last button belong to one pop-up, so another
        // one on top starts them afresh.
        if (&p != seen_) {
            seen_ = &p;
            wanted_.reset();
            taps_ = repeats_ = escapes_ = 0;
            lastTap_ = nullptr;
        }
        // The same button pressed again and again, or no end to the taps: Escape, then the
        // session is given up.
        if (repeats_ > kStuckTaps || ++taps_ > kMaxTaps) {
            if (++escapes_ > kStuckTaps) {
                return abandon(fmt::format("{} would not close", p.node()->name()));
            }
            p.escape();
            frames(kTapGapFrames);
            return;
        }
        std::string kind;
        std::vector<Option> options;
        ch::Node* forced = nullptr;
        // Each type of pop-up sets either kind with its options, an offer the policy decides, or
        // forced, a button that leaves no choice. A type not named here sets neither and falls
        // through to its close button or Escape.
        if (auto* d = dynamic_cast<DailyReward*>(&p)) {
            kind = "check_in";
            options = {{d->normalButton, Answer::plain},
                       {d->adButton, Answer::video},
                       {d->CloseButton, Answer::refuse}};
        } else if (auto* c = dynamic_cast<CashRewardPanel*>(&p)) {
            kind = "cash_reward";
            options = {{c->freeButton, Answer::plain},
                       {c->adButton, Answer::video},
                       {c->normalButton, Answer::refuse}};
        } else if (auto* m = dynamic_cast<MergeRewardPanel*>(&p)) {
            kind = "merge_reward";
            options = {{m->normalButton, Answer::plain},
                       {m->adButton, Answer::video},
                       {m->CloseButton, Answer::refuse}};
        } else if (auto* s = dynamic_cast<SpinPanel*>(&p)) {
            if (shown(s->buttonGroup)) {
                kind = "wheel";
                options = {{s->normalGetButton, Answer::plain}, {s->adGetButton, Answer::video}};
            } else if (s->idle() && shown(s->stopGroup)) {
                kind = "wheel_stop";
                options = {{s->CloseButton, Answer::refuse}};
                // Once the visit's stops are used up, closing is the only option left, and pick
                // settles on it whatever the policy wanted.
                if (stopsThisVisit_ < kStopsPerVisit) {
                    options.push_back({s->goldStopButton, Answer::plain});
                    options.push_back({s->adStopButton, Answer::video});
                }
            } else {
                frames(1);
                return;
            }
        } else if (auto* cp = dynamic_cast<CasePanel*>(&p)) {
            if (shown(cp->CloseTweenBtn))
                forced = cp->CloseTweenBtn;
            else if (shown(cp->NotCloseBtn))
                forced = cp->NotCloseBtn;
            else if (shown(cp->buttonGroup)) {
                kind = "case";
                options = {{cp->normalGetButton, Answer::plain}, {cp->adGetButton, Answer::video}};
            } else if (shown(cp->WatchAdsBtn)) {
                kind = "case";
                options = {{cp->WatchAdsBtn, Answer::video}, {cp->CLoseBtn, Answer::refuse}};
            } else if (shown(cp->BackBtn))
                forced = cp->BackBtn;
            else {
                // A box not opened yet: they are tried in screen order.
                for (size_t i = 0; i < cp->RealCaseList.size() && !forced; ++i) {
                    // The search starts at boxTry_ and wraps round: with 9 boxes and boxTry_ at 7
                    // the order is 7, 8, 0, 1 and so on. As boxTry_ grows with every try, a box
                    // that does not respond is not pressed forever.
                    ch::Node* box =
                        cp->RealCaseList[(i + boxTry_) % cp->RealCaseList.size()]->node();
                    if (shown(box)) forced = box;
                }
                ++boxTry_;
            }
        } else if (auto* rp = dynamic_cast<RobloxPuzzlePanel*>(&p)) {
            kind = "puzzle";
            options = {{rp->adButton, Answer::video}, {rp->normalButton, Answer::refuse}};
        } else if (auto* r = dynamic_cast<RevivePanel*>(&p)) {
            kind = "revive";
            options = {{r->GoldButton, Answer::plain},
                       {r->VideoButton, Answer::video},
                       {r->CloseButton, Answer::refuse}};
        } else if (auto* b = dynamic_cast<BoomSkillPanel*>(&p)) {
            kind = "bomb";
            options = {{b->FreeButton, Answer::plain},
                       {b->VideoButton, Answer::video},
                       {b->CloseButton, Answer::refuse}};
        } else if (auto* cp2 = dynamic_cast<ChallengePanel*>(&p)) {
            kind = "challenge";
            options = {{cp2->AgreeBtn, Answer::plain}, {cp2->RefuseBtn, Answer::refuse}};
        } else if (dynamic_cast<KnifeSkillGuide*>(&p) || dynamic_cast<ClockSkillGuide*>(&p)) {
            ++today_->skills;
            // The guide is answered through the game itself and not by a button, so this branch
            // returns before the pressing code below.
            game_->tapSkillGuide(dynamic_cast<KnifeSkillGuide*>(&p) ? "knife" : "clock");
            frames(kTapGapFrames);
            return;
        } else if (auto* t = dynamic_cast<TaskPanel*>(&p)) {
            forced = t->okButton;
        } else if (auto* pp = dynamic_cast<PausePanel*>(&p)) {
            forced = pp->ResumeButton;
        }
        if (!kind.empty()) {
            // One draw per offer; a button that comes late (the refusal a second after the
            // video) is waited for, as a player who means to refuse waits.
            if (!wanted_ || wantedKind_ != kind) {
                // The draw is kept while its button is awaited and cleared once an option has been
                // looked for. A change of kind within one pop-up, such as from wheel_stop to
                // wheel, draws again.
                wanted_ = policy().answer(kind, answers_);
                wantedKind_ = kind;
                waitedFor_ = 0;
            }
            // Offered means the wanted button exists, showing means it is visible. Only a button
            // that exists but is hidden is worth waiting for; a missing one goes straight to
            // pick's fallback.
            const bool offered = std::any_of(options.begin(), options.end(), [&](const Option& o) {
                return o.answer == *wanted_ && o.node;
            });
            const bool showing = std::any_of(options.begin(), options.end(), [&](const Option& o) {
                return o.answer == *wanted_ && shown(o.node);
            });
            if (offered && !showing && ++waitedFor_ < kLateButtonFrames) {
                // Takes back this call's count, or a wait of up to 179 frames would run past the
                // limit of 80 presses.
                --taps_;
                frames(1);
                return;
            }
            const Option* chosen = pick(options, *wanted_);
            wanted_.reset();
            if (chosen) {
                forced = chosen->node;
                // Pressing the same button again because it did not respond is not counted a
                // second time.
                if (chosen->answer != Answer::refuse && forced != lastTap_) {
                    if (kind == "wheel_stop") ++stopsThisVisit_;
                    if (kind == "revive") ++today_->revives;
                    if (kind == "bomb") ++today_->skills;
                }
            }
        }
        // Reached without a button when the type is unknown or none of the options is visible; if
        // there is no close button either, Escape is used.
        if (!forced && shown(p.CloseButton)) forced = p.CloseButton;
        repeats_ = forced == lastTap_ ? repeats_ + 1 : 0;
        lastTap_ = forced;
        if (forced)
            tap(forced);
        else
            p.escape();
        frames(kTapGapFrames);
    }

    // The wanted answer when the pop-up shows it; else the plain offer, a video, a refusal.
    static const Option* pick(const std::vector<Option>& options, Answer wanted) {
        // A wanted refusal where only the plain and video buttons show ends in the plain one.
        for (Answer a : {wanted, Answer::plain, Answer::video, Answer::refuse})
            for (const Option& o : options)
                if (o.answer == a && shown(o.node)) return &o;
        return nullptr;
    }

    // The day each tier is first open to a withdrawal, as the withdrawal screen judges it.
    void noteTiers(int day) {
        // Runs once at the end of a session, so a balance that passed a tier's amount and was
        // spent again within the session does not open the tier.
        auto* w = popUp<WithdrawPanel_Paypal>();
        const CashDataManager* wallet = CashDataManager::instance(game_->engine());
        if (!w || !wallet) return;
        // Tiers are numbered from 1, and an amount of zero or less marks the end of the list.
        for (int n = 1;; ++n) {
            const PayoutTier t = w->tier(n);
            if (t.amount <= 0) break;
            // Zero stands for a tier not open yet, so days are stored from 1. The first day found
            // is kept, even if the cash later falls below the amount.
            if (static_cast<int>(figures_.tierDay.size()) < n) figures_.tierDay.push_back(0);
            int& first = figures_.tierDay[static_cast<size_t>(n - 1)];
            if (first == 0 && wallet->getCash() >= t.amount && w->progress() >= t.needMax)
                first = day + 1;
        }
    }

    template <typename T>
    T* popUp() {
        UIManager* ui = game_->screens().ui;
        return ui ? ui->popUp<T>() : nullptr;
    }

    // A null node counts as not shown, so callers can pass the result of find or an absent button
    // unchecked.
    static bool shown(const ch::Node* n) { return n && n->activeInHierarchy(); }

    ch::Node* find(const std::string& path) {
        // A path is tried below the canvas, then in its window group, then from the root as
        // written; the first match wins.
        ch::Node& root = game_->engine().root();
        if (ch::Node* n = root.find("game/Canvas/" + path)) return n;
        if (ch::Node* n = root.find("game/Canvas/WindowGroup/" + path)) return n;
        return root.find(path);
    }

    // Press and release on the node's centre, as a finger would.
    void tap(ch::Node* n) {
        if (!n) return;
        // The point is taken once, so press and release land on the same spot even if the node
        // moves in the frame between them.
        const ch::Vec2 at = game_->worldToScreen(n->worldPosition().xy());
        game_->pointerDownScreen(at);
        frames(1);
        game_->pointerUpScreen(at);
        frames(1);
    }

    // The only place that ticks the game, so frames_ is the player's clock. It runs on across
    // sessions and includes loading, ads and pop-ups: 7200 frames are 120 seconds played.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            game_->tick(Game::kFrame);
            ++frames_;
        }
        figures_.playedSeconds = static_cast<double>(frames_) / kFps;
    }

    const DayPolicy& policy() const {
        // Used when the options name no policy; one object serves all runs.
        static const DayPolicy botRule;
        return options_.policy ? *options_.policy : botRule;
    }

    // The session is given up: a fault to replay, not a reason to lose the player's days.
    void abandon(const std::string& why) {
        // Only the first fault that gives up a session is recorded. The flag does not unwind
        // anything by itself: the game loops test it.
        if (abandoned_) return;
        abandoned_ = true;
        violation(why);
    }

    void violation(const std::string& what) {
        // Every violation is counted, but the text is kept only for the first ten in the shared
        // result. The day printed counts from 1, as its tally has already been added.
        ++result_.violations;
        if (result_.firstViolations.size() < 10)
            result_.firstViolations.push_back(
                fmt::format("player {} (seed {}), day {}, {:.2f} s: {}", index_, seed_,
                            figures_.days.size(), static_cast<double>(frames_) / kFps, what));
    }

    using Engine = ch::Engine;
    // The options and the result are held by reference and must outlive the run.
    const SimOptions& options_;
    int index_;
    SimResult& result_;
    uint64_t seed_;
    ch::MemoryStore store_;
    SaveDataManger save_;
    BotRandom moves_, answers_;
    std::unique_ptr<Bot> bot_;
    // Declared after store_ and so destroyed before it, since the game was given a pointer to that
    // store.
    std::unique_ptr<Game> game_;
    PlayWatch watch_;
    std::optional<ch::DateTime> lastEnd_;  // when the last session ended
    PlayerDays figures_;
    // Points into figures_.days, and is null outside the loop over the days.
    DayTally* today_ = nullptr;
    int64_t frames_ = 0;
    PopUp* seen_ = nullptr;
    int taps_ = 0, repeats_ = 0, escapes_ = 0, waited_ = 0, stopsThisVisit_ = 0;
    ch::Node* lastTap_ = nullptr;
    std::optional<Answer> wanted_;  // drawn for the offer on screen, not yet given
    std::string wantedKind_;
    int waitedFor_ = 0;
    size_t boxTry_ = 0;
    bool abandoned_ = false, wheelVisited_ = false, bubbleSeen_ = false;
};

}  // namespace

// The middle of equal slots between 8:00 and 22:00: three sessions fall at about 10.33, 15 and
// 19.67. The number of sessions must be above zero, which the caller in session ensures.
double sessionHour(int session, int sessions) {
    return 8.0 + 14.0 * (2 * session + 1) / (2.0 * sessions);
}

// The day figures are returned, while result receives only the violations. The same options and
// index give the same seed, and with it the same random streams.
PlayerDays playDays(const SimOptions& options, int index, SimResult& result) {
    DayRun run(options, index, result);
    return run.play();
}
