// SDL_mixer is opened when a sound card is, not when the program starts: a headless or
// silent run never loads it and the libraries it pulls in (the MIDI synthesiser and its
// own). These are the calls the window's sound makes, each passed on to the library opened
// on first use; without the library they fail as SDL_mixer fails (an error code, no chunk)
// and SDL_GetError says why.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>

namespace {

void* mixer() {
    static void* library = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL); });
    if (!library) SDL_SetError("SDL_mixer cannot be loaded: libSDL2_mixer-2.0.so.0");
    return library;
}

// The library's function of this name, or nullptr (with SDL's error set).
template <typename F>
F find(const char* name) {
    void* library = mixer();
    if (!library) return nullptr;
    auto f = reinterpret_cast<F>(dlsym(library, name));
    if (!f) SDL_SetError("SDL_mixer has no %s", name);
    return f;
}

}  // namespace

// Each call looks its function up once; `failed` is what it answers without one.
#define CH_MIXER_CALL(ret, name, params, args, failed) \
    extern "C" ret SDLCALL name params {               \
        using F = ret(SDLCALL*) params;                \
        static const F f = find<F>(#name);             \
        if (!f) return failed;                         \
        return f args;                                 \
    }
#define CH_MIXER_VOID(name, params, args)  \
    extern "C" void SDLCALL name params {  \
        using F = void(SDLCALL*) params;   \
        static const F f = find<F>(#name); \
        if (f) f args;                     \
    }

CH_MIXER_CALL(int, Mix_Init, (int flags), (flags), 0)
CH_MIXER_VOID(Mix_Quit, (void), ())
CH_MIXER_CALL(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
              (frequency, format, channels, chunksize), -1)
CH_MIXER_CALL(int, Mix_OpenAudioDevice,
              (int frequency, Uint16 format, int channels, int chunksize, const char* device,
               int allowed_changes),
              (frequency, format, channels, chunksize, device, allowed_changes), -1)
CH_MIXER_VOID(Mix_CloseAudio, (void), ())
CH_MIXER_CALL(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
              (frequency, format, channels), 0)
CH_MIXER_CALL(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
CH_MIXER_CALL(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
CH_MIXER_VOID(Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
CH_MIXER_CALL(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
              (channel, chunk, loops), -1)
CH_MIXER_CALL(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
              (channel, chunk, loops, ticks), -1)
CH_MIXER_CALL(int, Mix_HaltChannel, (int channel), (channel), 0)
CH_MIXER_CALL(int, Mix_FadeOutChannel, (int which, int ms), (which, ms), 0)
CH_MIXER_VOID(Mix_Pause, (int channel), (channel))
CH_MIXER_VOID(Mix_Resume, (int channel), (channel))
CH_MIXER_CALL(int, Mix_Paused, (int channel), (channel), 0)
CH_MIXER_CALL(int, Mix_Playing, (int channel), (channel), 0)
CH_MIXER_CALL(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
CH_MIXER_CALL(int, Mix_VolumeChunk, (Mix_Chunk * chunk, int volume), (chunk, volume), 0)
CH_MIXER_CALL(int, Mix_MasterVolume, (int volume), (volume), 0)
CH_MIXER_VOID(Mix_ChannelFinished, (void(SDLCALL * channel_finished)(int channel)),
              (channel_finished))
