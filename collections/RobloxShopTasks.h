// What advances the shop's follow-up tasks: merges and rewarded videos as the game reports
// them to the daily tasks (passed on to those unchanged), and games as the board ends them.
#pragma once
#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "outlets/GameOutlets.h"

class RobloxShopTasks : public ch::Behaviour, public TaskOutlet {
  public:
    // The catalogue's task types.
    enum Type { Merges = 1, Games = 2, Videos = 3 };
    // The game last counted (its "allstart"): a revived game ends twice but counts once.
    static inline const std::string kLastGame = "RobloxTaskGame";

    TaskOutlet* inner = nullptr;  // the daily tasks

    void start() override;
    void onDestroy() override;

    void mergeNumber(int number) override;
    void addRewardCount() override;
    void useSkill(const std::string& name) override;
    void playRewardVideo() override;
    // The board has filled up: the game is over unless a revive takes it on.
    void gameEnded();

  private:
    void advance(Type type);
    uint64_t subscription_ = 0;
};
