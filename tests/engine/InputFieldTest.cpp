// Typing into an input field: the edits themselves, and the focus that decides which field
// the keyboard reaches.
#include <gtest/gtest.h>

#include "engine/Engine.h"

using ch::Engine;
using ch::InputFieldPart;
using ch::Node;
using ch::TextEdit;

namespace {

TEST(InputField, TypingBackspaceAndTheLimitCountCharactersNotBytes) {
    InputFieldPart f;
    f.characterLimit = 5;
    EXPECT_TRUE(f.insert("ab"));
    EXPECT_TRUE(f.insert("\xC3\xA9"));  // é: one character, two bytes
    EXPECT_EQ(f.length(), 3u);
    // A paste past the limit keeps what fits and drops the rest.
    EXPECT_TRUE(f.insert("cdef"));
    EXPECT_EQ(f.text,
              "ab\xC3\xA9"
              "cd");
    EXPECT_FALSE(f.insert("x"));
    // Backspace takes a whole character, never half of one.
    EXPECT_TRUE(f.backspace());
    EXPECT_TRUE(f.backspace());
    EXPECT_TRUE(f.backspace());
    EXPECT_EQ(f.text, "ab");
    EXPECT_TRUE(f.backspace());
    EXPECT_TRUE(f.backspace());
    EXPECT_FALSE(f.backspace());
    EXPECT_EQ(f.text, "");
}

TEST(InputField, APasteLosesLineBreaksControlsAndBrokenBytes) {
    InputFieldPart f;
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"me@example.com\n", "me@example.com"},
        {"a\tb\r\nc", "abc"},
        {"x\x7Fy", "xy"},
        {"ok\xC3", "ok"},  // a character cut short
        {"\xFF"
         "z\x80",
         "z"},  // bytes that start nothing
        {"\xC0\xAF"
         "q",
         "q"},                             // an overlong form
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // euro sign
    };
    for (const auto& c : cases) {
        f.text.clear();
        f.insert(c.typed);
        EXPECT_EQ(f.text, c.kept) << c.typed;
    }
}

struct Fields : ::testing::Test {
    Engine e;
    Node* canvas = nullptr;
    Node *one = nullptr, *two = nullptr, *elsewhere = nullptr;
    int submits = 0;
    void SetUp() override {
        canvas = e.root().addChild("Canvas");
        canvas->localScale = {1.0f / 128, 1.0f / 128, 1};
        one = field("One", 200);
        two = field("Two", -200);
        elsewhere = canvas->addChild("Elsewhere");
        elsewhere->localPosition = {0, -500, 0};
        elsewhere->addButton().size = {100, 100};
        one->inputField()->onSubmit.push_back([this] { ++submits; });
    }
    Node* field(const char* name, float y) {
        Node* n = canvas->addChild(name);
        n->localPosition = {0, y, 0};
        n->addButton().size = {400, 80};
        n->addInputField().characterLimit = 8;
        return n;
    }
    void tap(Node* n) {
        const ch::Vec2 p = e.camera().worldToScreen(n->worldPosition().xy());
        e.input().pointerDown(p);
        e.input().pointerUp(p);
        e.tick(0.01);
        e.tick(0.01);
    }
    void type(const char* s) {
        e.input().typeText(s);
        e.tick(0.01);
    }
};

TEST_F(Fields, TheKeyboardReachesOnlyTheFieldLastPressed) {
    type("lost");  // no field has the focus
    EXPECT_EQ(one->inputField()->text, "");
    tap(one);
    EXPECT_EQ(e.focusedField(), one);
    type("abc");
    tap(two);
    type("xyz");
    e.input().typeKey(TextEdit::Kind::Backspace);
    e.tick(0.01);
    EXPECT_EQ(one->inputField()->text, "abc");
    EXPECT_EQ(two->inputField()->text, "xy");
    // A press elsewhere takes the focus away.
    tap(elsewhere);
    EXPECT_EQ(e.focusedField(), nullptr);
    type("!");
    EXPECT_EQ(two->inputField()->text, "xy");
}

TEST_F(Fields, EnterSubmitsAndAHiddenOrDestroyedFieldLosesTheFocus) {
    tap(one);
    type("123456789");  // one past the limit of 8
    EXPECT_EQ(one->inputField()->text, "12345678");
    e.input().typeKey(TextEdit::Kind::Enter);
    e.tick(0.01);
    EXPECT_EQ(submits, 1);
    one->setActive(false);
    EXPECT_EQ(e.focusedField(), nullptr);
    one->setActive(true);  // showing it again does not give it the keyboard back
    EXPECT_EQ(e.focusedField(), nullptr);
    tap(two);
    two->destroy();
    e.tick(0.01);
    EXPECT_EQ(e.focusedField(), nullptr);
    type("x");  // nothing to reach, nothing breaks
}

}  // namespace
