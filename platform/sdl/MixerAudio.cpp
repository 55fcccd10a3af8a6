#include "platform/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <alsa/asoundlib.h>
#endif

#include <cstring>
#include <vector>

namespace ch {

namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;  // about 23 ms: short enough for a click to feel immediate

#ifndef __EMSCRIPTEN__
// ALSA writes its own lines to stderr when it finds no card; SDL's error says it in one, and
// that one goes to the log. (The browser plays through Web Audio.)
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

class MixerPlayer : public AudioPlayer {
  public:
    MixerPlayer(MixerAudio* device, int channel, int voices)
        : device_(device), channel_(channel), voices_(voices) {}
    ~MixerPlayer() override {
        for (int c = channel_; c <= channel_ + voices_; ++c) Mix_HaltChannel(c);
    }

    void setClip(const AudioClip* clip) override { clip_ = clip; }
    const AudioClip* clip() const override { return clip_; }
    void setLoop(bool loop) override { loop_ = loop; }
    void play() override {
        Mix_HaltChannel(channel_);
        device_->holdForAway(channel_, false);
        Mix_Chunk* c = device_->chunk(clip_);
        if (!c || Mix_PlayChannel(channel_, c, loop_ ? -1 : 0) < 0) return;
        // Started while away (the music at a pop-up's close): it waits for the player.
        if (device_->away()) {
            Mix_Pause(channel_);
            device_->holdForAway(channel_, true);
        }
    }
    void playOneShot(const AudioClip* clip) override {
        Mix_Chunk* c = device_->chunk(clip);
        // A click or a merge heard later would be out of place: dropped while away.
        if (!c || voices_ == 0 || device_->away()) return;
        // A free voice, else the one after the last used (the oldest of a busy round).
        int voice = -1;
        for (int i = 0; i < voices_ && voice < 0; ++i)
            if (!Mix_Playing(channel_ + 1 + i)) voice = i;
        if (voice < 0) voice = (lastVoice_ + 1) % voices_;
        lastVoice_ = voice;
        Mix_PlayChannel(channel_ + 1 + voice, c, 0);
    }
    void pause() override {
        Mix_Pause(channel_);
        device_->holdForAway(channel_, false);
    }
    void unPause() override {
        // While away the game's resume takes effect when the player is back.
        if (device_->away()) {
            if (Mix_Playing(channel_) != 0) device_->holdForAway(channel_, true);
            return;
        }
        Mix_Resume(channel_);
    }
    void stop() override {
        Mix_HaltChannel(channel_);
        device_->holdForAway(channel_, false);
    }
    // Held while away, it still counts as playing for the game (it resumes on return).
    bool isPlaying() const override {
        return Mix_Playing(channel_) != 0 &&
               (Mix_Paused(channel_) == 0 || device_->heldForAway(channel_));
    }

  private:
    MixerAudio* device_;
    int channel_;
    int voices_;
    int lastVoice_ = -1;
    const AudioClip* clip_ = nullptr;
    bool loop_ = false;
};

void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string wavBytes(const AudioClip& clip) {
    const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::string s = "RIFF";
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, static_cast<uint32_t>(clip.sampleRate));
    put32(s, static_cast<uint32_t>(clip.sampleRate * 2));
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (int16_t v : clip.samples) put16(s, static_cast<uint16_t>(v));
    return s;
}

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& error) {
#ifndef __EMSCRIPTEN__
    snd_lib_error_set_handler(quietAlsa);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(0);
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::setAway(bool away) {
    if (away == away_) return;
    away_ = away;
    if (away) {
        heldForAway_.clear();
        for (int c = 0; c < channels_; ++c)
            if (Mix_Playing(c) != 0 && Mix_Paused(c) == 0) {
                Mix_Pause(c);
                heldForAway_.insert(c);
            }
        return;
    }
    for (int c : heldForAway_) Mix_Resume(c);
    heldForAway_.clear();
}

void MixerAudio::holdForAway(int channel, bool held) {
    if (held)
        heldForAway_.insert(channel);
    else
        heldForAway_.erase(channel);
}

bool MixerAudio::heldForAway(int channel) const {
    return heldForAway_.count(channel) != 0;
}

int MixerAudio::takeChannels(int count) {
    const int first = channels_;
    channels_ += count;
    Mix_AllocateChannels(channels_);
    return first;
}

std::unique_ptr<AudioPlayer> MixerAudio::makePlayer(int oneShotVoices) {
    const int voices = std::max(0, oneShotVoices);
    return std::make_unique<MixerPlayer>(this, takeChannels(1 + voices), voices);
}

Mix_Chunk* MixerAudio::chunk(const AudioClip* clip) {
    if (!clip || clip->samples.empty()) return nullptr;
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    const std::string wav = wavBytes(*clip);
    Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    chunks_[clip] = c;
    return c;
}

}  // namespace ch
