/*
 * Checks that URL-encoded text becomes an ordered list of name and value pairs, and how queries
 * are cut from targets and fields looked up.
 */
#include <gtest/gtest.h>

#include "server/FormFields.h"

namespace ch::server {
namespace {

struct DecodeCase {
    const char* text;
    FieldList expected;
};

TEST(FormFields, DecodesInOrderAndKeepsOddPiecesAsSent) {
    // Only the first "=" splits a piece, so "x==y" gives "=y"; empty pieces between "&" vanish.
    // The explicit length 4 keeps the leading NUL, where a plain literal would convert to an empty
    // string.
    const DecodeCase cases[] = {
        {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
        {"userId=&operateId=1001", {{"userId", ""}, {"operateId", "1001"}}},
        {"p=a+b%26c%3Dd", {{"p", "a b&c=d"}}},
        {"p=%E9%98%B6%e6%ae%b5", {{"p", "\xE9\x98\xB6\xE6\xAE\xB5"}}},
        // Broken escapes stay as they were sent rather than losing the value.
        {"p=100%&q=%4&r=%zz", {{"p", "100%"}, {"q", "%4"}, {"r", "%zz"}}},
        {"&&a=1&&", {{"a", "1"}}},
        {"flag&x==y", {{"flag", ""}, {"x", "=y"}}},
        {"p=%00end", {{"p", std::string("\0end", 4)}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseUrlEncoded(c.text), c.expected) << c.text;
    }
}

TEST(FormFields, QueryOfATarget) {
    EXPECT_EQ(queryOf("/api/client/config?gameCode=21007&v=1"), "gameCode=21007&v=1");
    EXPECT_EQ(queryOf("/api/client/config"), "");
    // The fragment from "#" on is not part of the query.
    EXPECT_EQ(queryOf("/a?x=1#frag"), "x=1");
}

TEST(FormFields, FindTakesTheFirstOfAName) {
    FieldList fields = {{"a", "1"}, {"a", "2"}};
    // Stops the test here on null, before the next line dereferences it.
    ASSERT_NE(findField(fields, "a"), nullptr);
    EXPECT_EQ(*findField(fields, "a"), "1");
    EXPECT_EQ(findField(fields, "A"), nullptr);
}

}  // namespace
}  // namespace ch::server
