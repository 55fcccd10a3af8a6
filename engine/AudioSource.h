// A player on a node (the scene's "audio source"): the node's behaviour that owns one
// AudioPlayer. Groups of them under a node make a pool; destroying the node stops its sound.
#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Behaviour.h"

namespace ch {

class AudioSource : public Behaviour {
  public:
    explicit AudioSource(std::unique_ptr<AudioPlayer> player) : player_(std::move(player)) {}
    AudioPlayer& player() { return *player_; }
    const AudioPlayer& player() const { return *player_; }
    void onDestroy() override { player_->stop(); }

  private:
    std::unique_ptr<AudioPlayer> player_;
};

}  // namespace ch
