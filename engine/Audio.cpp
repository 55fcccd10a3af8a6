/*
 * Provides players that make no sound but keep time, so code that asks whether a clip is playing
 * still gets an answer. Playing and pausing record clock times, and isPlaying compares the time
 * passed with the clip's length.
 */
#include "engine/Audio.h"

namespace ch {

namespace {

class SilentPlayer : public AudioPlayer {
  public:
    explicit SilentPlayer(const std::function<double()>* clock) : clock_(clock) {}

    void setClip(const AudioClip* clip) override { clip_ = clip; }
    const AudioClip* clip() const override { return clip_; }
    void setLoop(bool loop) override { loop_ = loop; }
    void play() override {
        started_ = now();
        playing_ = clip_ != nullptr;
        paused_ = false;
    }
    void playOneShot(const AudioClip*) override {}
    void pause() override {
        if (!playing_ || paused_) return;
        pausedAt_ = now();
        paused_ = true;
    }
    void unPause() override {
        if (!paused_) return;
        // Moves the start by the length of the pause: started at 10, paused at 12 and resumed at
        // 15, it becomes 13, so 2 seconds still count as played.
        started_ += now() - pausedAt_;
        paused_ = false;
    }
    void stop() override { playing_ = paused_ = false; }
    bool isPlaying() const override {
        if (!playing_ || paused_ || !clip_) return false;
        return loop_ || now() - started_ < clip_->seconds();
    }

  private:
    double now() const { return (*clock_)(); }
    const std::function<double()>* clock_;
    const AudioClip* clip_ = nullptr;
    bool loop_ = false, playing_ = false, paused_ = false;
    double started_ = 0, pausedAt_ = 0;
};

}  // namespace

// Players point at this object's clock_, so it must outlive them.
std::unique_ptr<AudioPlayer> SilentAudio::makePlayer(int) {
    return std::make_unique<SilentPlayer>(&clock_);
}

}  // namespace ch
