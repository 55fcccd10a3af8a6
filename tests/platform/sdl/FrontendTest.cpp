// The window front end: face colours, picture names, drawing order, redraws and the cache
// of the background layers (on SDL's offscreen driver).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/Engine.h"
#include "platform/sdl/CubePalette.h"
#include "platform/sdl/DisplayDensity.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/GeneratedArt.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/RedrawTracker.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace {

TEST(CubePalette, EveryNumberHasItsOwnReadableColour) {
    for (int a = 1; a <= 25; ++a) {
        const ch::Rgb ca = ch::cubeFaceColor(a);
        for (int b = a + 1; b <= 25; ++b) {
            const ch::Rgb cb = ch::cubeFaceColor(b);
            const double d = std::sqrt(std::pow(ca.r - cb.r, 2) + std::pow(ca.g - cb.g, 2) +
                                       std::pow(ca.b - cb.b, 2));
            EXPECT_GT(d, 50) << a << " and " << b << " look alike";
        }
        // The number printed on the face stands out from it.
        const ch::Rgb ink = ch::cubeTextColor(ca);
        const double contrast = std::fabs((0.299 * ca.r + 0.587 * ca.g + 0.114 * ca.b) -
                                          (0.299 * ink.r + 0.587 * ink.g + 0.114 * ink.b));
        EXPECT_GT(contrast, 60) << a;
    }
}

TEST(GeneratedArt, CubeFacePictureNames) {
    struct Case {
        const char* name;
        int number;
    };
    for (Case c : {Case{"cube_1", 1}, Case{"cube/25", 25}, Case{"Cube 7", 7}, Case{"block_12", 12},
                   Case{"cube_0", 0}, Case{"cube_26", 0}, Case{"cube_", 0}, Case{"cube_1x", 0},
                   Case{"cell", 0}, Case{"cube_100", 0}, Case{"", 0}})
        EXPECT_EQ(ch::cubeFaceNumber(c.name), c.number) << c.name;
}

TEST(DrawList, SpritesByLayerThenOrderThenTreeOrderAndHiddenNodesSkipped) {
    ch::Engine engine;
    ch::Node& root = engine.root();
    auto sprite = [](ch::Node* n, const char* layer, int order) {
        ch::SpritePart& s = n->addSprite();
        s.picture = n->name();
        s.sortingLayer = layer;
        s.sortingOrder = order;
    };
    ch::Node* board = root.addChild("board");
    sprite(board, "bg", 0);
    ch::Node* held = root.addChild("held");
    sprite(held, "select", 0);
    ch::Node* cubeB = board->addChild("cubeB");
    sprite(cubeB, "cube", 1);
    ch::Node* cubeA = board->addChild("cubeA");
    sprite(cubeA, "cube", 0);
    ch::Node* cubeC = board->addChild("cubeC");
    sprite(cubeC, "cube", 1);
    ch::Node* hidden = board->addChild("hidden");
    sprite(hidden, "cube", 0);
    hidden->setActive(false);
    ch::Node* under = hidden->addChild("underHidden");
    sprite(under, "ui", 0);
    ch::Node* odd = root.addChild("odd");
    sprite(odd, "no such layer", 5);
    ch::Node* label = root.addChild("label");
    label->addText().text = "Score";

    const std::vector<std::string> layers{"Default", "bg", "cube", "select", "ui"};
    std::vector<std::string> names;
    for (const ch::DrawItem& item : ch::collectDrawList(root, layers))
        names.push_back(item.node->name());
    EXPECT_EQ(names, (std::vector<std::string>{"odd", "board", "cubeA", "cubeB", "cubeC", "held",
                                               "label"}));
}

TEST(DrawList, WorldPlacementFollowsTheParents) {
    ch::Engine engine;
    ch::Node* parent = engine.root().addChild("parent");
    parent->localPosition = {1, 2, 0};
    parent->localScale = {2, 3, 1};
    ch::Node* child = parent->addChild("child");
    child->localPosition = {0.5f, 0, 0};
    child->addSprite().size = {1, 1};
    const auto items = ch::collectDrawList(engine.root(), engine.sortingLayers());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].center.x, 2);
    EXPECT_FLOAT_EQ(items[0].center.y, 2);
    EXPECT_FLOAT_EQ(items[0].size.x, 2);
    EXPECT_FLOAT_EQ(items[0].size.y, 3);
}

}  // namespace

namespace {

// The grey-out and the dissolve reach the drawing only inside 0..1: a fresh cube (grey -1,
// clip -0.3) draws plain, a finished dissolve (clip 1.3) draws nothing of the face.
TEST(DrawList, MaterialGreyAndDissolveAreClampedIntoDrawing) {
    ch::Engine engine;
    struct Case {
        float gary, clip, grey, drawnClip;
    };
    for (Case c : {Case{-1, -0.3f, 0, 0}, Case{0.5f, 0.25f, 0.5f, 0.25f}, Case{1, 1.3f, 1, 1}}) {
        ch::Node* n = engine.root().addChild("cube");
        ch::SpritePart& s = n->addSprite();
        s.picture = "cube_3";
        s.floatParams["_Gary"] = c.gary;
        s.floatParams["_Clip"] = c.clip;
        const auto items = ch::collectDrawList(engine.root(), engine.sortingLayers());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FLOAT_EQ(items[0].grey, c.grey) << c.gary;
        EXPECT_FLOAT_EQ(items[0].clip, c.drawnClip) << c.clip;
        n->setActive(false);
    }
}

}  // namespace

namespace {

// A frame is drawn only when what it shows changed: a moved sprite, a new text, a changed
// overlay or a window that lost its pixels. An unchanged frame is skipped.
TEST(RedrawTracker, OnlyAChangedFrameIsDrawn) {
    ch::Engine engine;
    ch::Node* cube = engine.root().addChild("cube");
    cube->addSprite().picture = "cube_3";
    ch::Node* label = engine.root().addChild("label");
    label->addText().text = "12";
    ch::RedrawTracker tracker;
    auto frame = [&](const std::string& overlay = "") {
        return tracker.needsRedraw(ch::collectDrawList(engine.root(), engine.sortingLayers()),
                                   overlay);
    };
    EXPECT_TRUE(frame()) << "the first frame";
    EXPECT_FALSE(frame()) << "nothing changed";
    cube->localPosition.y += 0.01f;
    EXPECT_TRUE(frame()) << "a sprite moved";
    EXPECT_FALSE(frame());
    label->text()->text = "13";
    EXPECT_TRUE(frame()) << "a text changed";
    cube->sprite()->color.a = 0.5f;
    EXPECT_TRUE(frame()) << "a fade";
    EXPECT_TRUE(frame("banner")) << "an overlay appeared";
    EXPECT_FALSE(frame("banner"));
    tracker.invalidate();
    EXPECT_TRUE(frame("banner")) << "the window was exposed";
    label->setActive(false);
    EXPECT_TRUE(frame("banner")) << "a node was hidden";
}

// Minimised and another window focused are one away state, told once when it starts and
// once when it ends; a window whose focus does not count (a bot plays) is away only when
// minimised.
TEST(SdlWindow, MinimisedOrUnfocusedIsAwayToldOnceEachWay) {
    ch::SdlWindow window;
    ch::WindowOptions options;
    options.offscreen = true;
    options.logicalSize = {72, 128};
    ASSERT_TRUE(window.open(options)) << window.error();
    ch::Engine engine;
    auto after = [&](std::initializer_list<SDL_WindowEventID> events) {
        for (SDL_WindowEventID id : events) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = static_cast<Uint8>(id);
            SDL_PushEvent(&e);
        }
        window.pump(engine.input());
        return window.takeAwayChange();
    };
    using Change = std::optional<bool>;
    EXPECT_EQ(after({}), Change{}) << "a fresh window is here";
    EXPECT_EQ(after({SDL_WINDOWEVENT_FOCUS_LOST}), Change{true});
    EXPECT_EQ(after({SDL_WINDOWEVENT_MINIMIZED}), Change{}) << "already away";
    EXPECT_EQ(after({SDL_WINDOWEVENT_FOCUS_GAINED}), Change{}) << "still minimised";
    EXPECT_EQ(after({SDL_WINDOWEVENT_RESTORED}), Change{false});
    EXPECT_EQ(after({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}), Change{})
        << "gone and back within one frame";
    window.setFocusCounts(false);
    EXPECT_EQ(after({SDL_WINDOWEVENT_FOCUS_LOST}), Change{});
    EXPECT_EQ(after({SDL_WINDOWEVENT_MINIMIZED}), Change{true});
    EXPECT_EQ(after({SDL_WINDOWEVENT_RESTORED}), Change{false});
}

// The desktop's scale on X11 comes from its resources; a line that does not read is none.
TEST(DisplayDensity, XftDpiIsTheDesktopsScale) {
    struct Case {
        const char* resources;
        std::optional<float> density;
    };
    for (const Case& c :
         {Case{"Xft.dpi:\t192\n", 2.0f}, Case{"Xcursor.size: 24\nXft.dpi: 144", 1.5f},
          Case{"Xft.dpi:\t96\nXft.hinting: 1\n", 1.0f}, Case{"", std::nullopt},
          Case{"Xft.dpi: none\n", std::nullopt}, Case{"Xft.dpi: 0\n", std::nullopt},
          Case{"xXft.dpi: 192\n", std::nullopt}})
        EXPECT_EQ(ch::densityFromResources(c.resources), c.density) << c.resources;
}

// On a 2x window the cube faces (their numbers are text) are made at twice the size, and
// back on a 1x window at the plain size again.
TEST(SceneRenderer, ArtFollowsThePixelDensity) {
    for (const auto& [pixels, detail] :
         {std::pair{ch::Vec2{144, 256}, 2}, std::pair{ch::Vec2{72, 128}, 1},
          std::pair{ch::Vec2{45, 80}, 1}}) {
        ch::SdlWindow window;
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {72, 128};
        options.pixelSize = pixels;
        ASSERT_TRUE(window.open(options)) << window.error();
        ch::Engine engine;
        engine.camera().setScreenSize({72, 128});
        engine.root().addChild("cube")->addSprite().picture = "cube_7";
        ch::SceneRenderer renderer(window.renderer());
        renderer.draw(engine);
        EXPECT_EQ(renderer.art().detail(), detail) << pixels.x;
        int w = 0;
        SDL_QueryTexture(renderer.art().texture("cube_7"), nullptr, nullptr, &w, nullptr);
        EXPECT_EQ(w, ch::GeneratedArt::kFacePixels * detail);
    }
}

// F11 and Alt+Enter toggle fullscreen; Enter alone and a key held down (repeats) do not.
TEST(SdlWindow, F11AndAltEnterToggleFullscreen) {
    ch::SdlWindow window;
    ch::WindowOptions options;
    options.offscreen = true;
    options.logicalSize = {72, 128};
    ASSERT_TRUE(window.open(options)) << window.error();
    ch::Engine engine;
    auto press = [&](SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
        window.pump(engine.input());
        return window.fullscreen();
    };
    EXPECT_FALSE(window.fullscreen());
    EXPECT_TRUE(press(SDLK_F11));
    EXPECT_TRUE(press(SDLK_F11, KMOD_NONE, 1)) << "a held key toggles once";
    EXPECT_FALSE(press(SDLK_RETURN, KMOD_LALT));
    EXPECT_FALSE(press(SDLK_RETURN)) << "Enter alone is the game's";
    EXPECT_TRUE(press(SDLK_F11));
    EXPECT_FALSE(press(SDLK_F11));
}

// The background layers are drawn once into a cache; the frame still shows every change of
// them and of what moves above them.
class StaticLayers : public ::testing::Test {
  protected:
    void SetUp() override {
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {72, 128};
        ASSERT_TRUE(window_.open(options)) << window_.error();
        engine_.camera().setScreenSize({72, 128});
        renderer_ = std::make_unique<ch::SceneRenderer>(window_.renderer());
        ch::Node* bg = engine_.root().addChild("bg");
        bgSprite_ = &bg->addSprite();
        bgSprite_->picture = "no such picture";  // a plain white square, tinted
        bgSprite_->sortingLayer = "bg";
        bgSprite_->size = {10, 10};
        bgSprite_->color = {1, 0, 0, 1};
        cube_ = engine_.root().addChild("cube");
        ch::SpritePart& c = cube_->addSprite();
        c.picture = "no such picture";
        c.sortingLayer = "cube";
        c.size = {1, 1};
        c.color = {0, 0, 1, 1};
    }

    // The colour at a logical pixel of the frame just drawn, as 0xRRGGBB.
    uint32_t pixel(int x, int y) {
        renderer_->draw(engine_);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(window_.renderer(), &sx, &sy);
        SDL_Rect r{static_cast<int>(x * sx), static_cast<int>(y * sy), 1, 1};
        SDL_RenderSetLogicalSize(window_.renderer(), 0, 0);
        uint32_t v = 0;
        SDL_RenderReadPixels(window_.renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
        SDL_RenderSetLogicalSize(window_.renderer(), 72, 128);
        return v & 0xFFFFFF;
    }

    ch::SdlWindow window_;
    static ch::EngineOptions layered() {
        ch::EngineOptions o;
        o.sortingLayers = {"Default", "bg", "cube"};
        return o;
    }
    ch::Engine engine_{layered()};
    std::unique_ptr<ch::SceneRenderer> renderer_;
    ch::SpritePart* bgSprite_ = nullptr;
    ch::Node* cube_ = nullptr;
};

TEST_F(StaticLayers, TheCacheFollowsTheBackgroundAndTheCubesMoveAboveIt) {
    EXPECT_EQ(pixel(36, 64), 0x0000FFu) << "the cube in the middle";
    EXPECT_EQ(pixel(5, 5), 0xFF0000u) << "the background";
    EXPECT_EQ(renderer_->staticRedraws(), 1) << "drawn once for both frames";
    cube_->localPosition = {2, 3, 0};
    EXPECT_EQ(pixel(36, 64), 0xFF0000u) << "the background shows where the cube was";
    EXPECT_EQ(renderer_->staticRedraws(), 1) << "a moving cube does not redraw the background";
    bgSprite_->color = {0, 1, 0, 1};
    EXPECT_EQ(pixel(5, 5), 0x00FF00u) << "a changed background is redrawn";
    EXPECT_EQ(renderer_->staticRedraws(), 2);
}

}  // namespace

namespace {

// The sound card through SDL_mixer, on SDL's dummy audio driver (it plays into nothing at
// the card's pace): a clip plays, pauses and resumes on its player; one-shots overlap.
TEST(MixerAudio, PlaysPausesAndResumesOnTheCardsClock) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<ch::MixerAudio> audio = ch::MixerAudio::open(error);
    ASSERT_TRUE(audio) << error;
    ch::AudioClip clip;
    clip.name = "tone";
    clip.sampleRate = 22050;
    for (int i = 0; i < 22050 * 2; ++i)
        clip.samples.push_back(static_cast<int16_t>(i % 100 < 50 ? 8000 : -8000));
    auto player = audio->makePlayer(2);
    EXPECT_FALSE(player->isPlaying());
    player->setClip(&clip);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    player->unPause();
    EXPECT_TRUE(player->isPlaying());
    player->playOneShot(&clip);
    player->playOneShot(&clip);
    player->playOneShot(&clip);  // the oldest voice gives way
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(audio->channels(), 3);
    EXPECT_EQ(audio->makePlayer()->isPlaying(), false);
}

// Away (another window focused, a hidden tab), the card falls silent where it is: the music
// goes on from there when the player is back, a sound the game paused itself stays paused,
// clicks made while away are never heard and music started while away waits for the return.
TEST(MixerAudio, AwayEverySoundWaitsAndTheGamesOwnPauseStays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<ch::MixerAudio> audio = ch::MixerAudio::open(error);
    ASSERT_TRUE(audio) << error;
    ch::AudioClip clip;
    clip.sampleRate = 22050;
    clip.samples.assign(22050 * 2, 4000);
    auto music = audio->makePlayer();
    auto paused = audio->makePlayer();
    auto later = audio->makePlayer();
    auto clicks = audio->makePlayer(2);
    for (auto* p : {music.get(), paused.get(), later.get()}) {
        p->setClip(&clip);
        p->setLoop(true);
    }
    music->play();
    paused->play();
    paused->pause();

    audio->setAway(true);
    EXPECT_NE(Mix_Paused(0), 0) << "the music is silent";
    EXPECT_TRUE(music->isPlaying()) << "yet it still counts as playing for the game";
    clicks->playOneShot(&clip);
    EXPECT_EQ(Mix_Playing(-1) - Mix_Paused(-1), 0) << "nothing is heard while away";
    later->play();
    paused->unPause();  // a pop-up closing while away resumes the music when back
    music->pause();     // the game's own pause while away holds after the return

    audio->setAway(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(paused->isPlaying());
    EXPECT_TRUE(later->isPlaying());
    EXPECT_FALSE(clicks->isPlaying()) << "the click made while away was dropped";
    unsetenv("SDL_AUDIODRIVER");
}

// No card to open: no device and the reason, so the window can play silently and say why.
TEST(MixerAudio, NoCardAnswersNothingAndWhy) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(ch::MixerAudio::open(error), nullptr);
    EXPECT_FALSE(error.empty());
    unsetenv("SDL_AUDIODRIVER");
}

TEST(MixerAudio, ClipsBecomeWavFilesOfTheirLength) {
    ch::AudioClip clip;
    clip.sampleRate = 22050;
    clip.samples = {1, -1, 300};
    const std::string wav = ch::wavBytes(clip);
    EXPECT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(static_cast<unsigned char>(wav[44 + 4]), 300 & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(wav[44 + 5]), 300 >> 8);
}

}  // namespace

namespace {

// A picture drawn at the same size frame after frame is scaled once and copied one to one;
// what shows stays the same, a new size makes a new copy and unused ones are let go.
TEST_F(StaticLayers, PicturesAreScaledOnceAndStillShowTheirChanges) {
    EXPECT_EQ(pixel(36, 64), 0x0000FFu);
    EXPECT_EQ(renderer_->scaledCopies(), 0u) << "the first frame draws it scaled";
    EXPECT_EQ(pixel(36, 64), 0x0000FFu);
    const size_t made = renderer_->scaledCopies();
    EXPECT_GE(made, 1u) << "the second frame at the same size keeps a scaled copy";
    cube_->sprite()->color = {1, 1, 0, 1};
    EXPECT_EQ(pixel(36, 64), 0xFFFF00u) << "the tint is applied to the copy";
    EXPECT_EQ(renderer_->scaledCopies(), made) << "a new tint needs no new copy";
    cube_->localScale = {2, 2, 1};
    EXPECT_EQ(pixel(36 + 10, 64), 0xFFFF00u) << "a bigger cube covers more";
    cube_->setActive(false);
    for (int i = 0; i < 200; ++i) renderer_->draw(engine_);
    EXPECT_EQ(renderer_->scaledCopies(), 0u) << "copies not drawn for a while are freed";
}

}  // namespace
