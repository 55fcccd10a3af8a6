// Typing through the window: SDL's text and key events reach the focused field only while
// text input is on, and a focused field draws its caret (on SDL's offscreen driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "engine/Engine.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace {

class TextEntryWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {72, 128};
        ASSERT_TRUE(window_.open(options)) << window_.error();
        engine_.camera().setScreenSize({72, 128});
        renderer_ = std::make_unique<ch::SceneRenderer>(window_.renderer());
        field_ = engine_.root().addChild("field");
        ch::TextPart& t = field_->addText();
        t.color = {1, 0, 0, 1};
        t.fontSize = 2;
        t.size = {5, 2};
        field_->addInputField().characterLimit = 12;
        field_->inputField()->onSubmit.push_back([this] { ++submits_; });
    }
    void text(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, s, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    void key(SDL_Keycode k, Uint16 mods = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mods;
        SDL_PushEvent(&e);
    }
    void frame() {
        window_.pump(engine_.input());
        engine_.tick(0.016);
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
    ch::Engine engine_;
    std::unique_ptr<ch::SceneRenderer> renderer_;
    ch::Node* field_ = nullptr;
    int submits_ = 0;
};

TEST_F(TextEntryWindow, KeysReachTheFocusedFieldOnlyWhileTextInputIsOn) {
    engine_.focusField(field_);
    text("lost");  // text input is off: nothing is typed
    frame();
    EXPECT_EQ(field_->inputField()->text, "");
    window_.setTextInput(true);
    text("me@x");
    key(SDLK_BACKSPACE);
    text("y.org");
    key(SDLK_RETURN);
    frame();
    EXPECT_EQ(field_->inputField()->text, "me@y.org");
    EXPECT_EQ(submits_, 1);
    // Ctrl+V pastes the clipboard (where the video driver keeps one), up to the limit.
    if (SDL_SetClipboardText("\nabcdefgh") == 0) {
        key(SDLK_v, KMOD_LCTRL);
        frame();
        EXPECT_EQ(field_->inputField()->text, "me@y.orgabcd");
    }
    window_.setTextInput(false);
}

TEST_F(TextEntryWindow, AFocusedFieldDrawsItsCaret) {
    // Just right of the centre, where an empty text ends, with a little space before it.
    auto caretAt = [this]() {
        for (int x = 36; x < 44; ++x)
            if (pixel(x, 64) == 0xFF0000u) return x;
        return -1;
    };
    EXPECT_EQ(caretAt(), -1) << "no caret without the focus";
    engine_.focusField(field_);
    const int x = caretAt();
    EXPECT_GT(x, 36) << "the caret, in the text's colour, clear of the text's end";
}

}  // namespace
