// The sound card through SDL2_mixer: each player owns mixer channels of its own (one for
// its clip, more for overlapping one-shots). Clips are turned into the card's format once,
// on first play. open() answers nothing when there is no card to play on; the caller then
// plays silently.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace ch {

class MixerAudio : public AudioDevice {
  public:
    // nullptr, with the reason in error, when the card cannot be opened.
    static std::unique_ptr<MixerAudio> open(std::string& error);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    std::unique_ptr<AudioPlayer> makePlayer(int oneShotVoices = 0) override;
    bool silent() const override { return false; }

    // The clip in the card's format (made on first use); nullptr when it cannot be made.
    Mix_Chunk* chunk(const AudioClip* clip);
    // Channels handed out so far.
    int channels() const { return channels_; }

    // The app is away (another window has the focus, the tab is hidden, minimised): every
    // sound stops where it is and new ones are not heard; back, what was playing goes on.
    // What the game paused itself stays paused.
    void setAway(bool away);
    bool away() const { return away_; }
    // Channel bookkeeping for the players while away: held channels resume on return.
    void holdForAway(int channel, bool held);
    bool heldForAway(int channel) const;

  private:
    MixerAudio() = default;
    int takeChannels(int count);  // the first of count new channels

    int channels_ = 0;
    std::map<const AudioClip*, Mix_Chunk*> chunks_;
    bool away_ = false;
    std::set<int> heldForAway_;
};

// A clip as the bytes of a 16-bit mono WAV file.
std::string wavBytes(const AudioClip& clip);

}  // namespace ch
