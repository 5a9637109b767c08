#include "foundation/text.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

TEST(Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_whitespace(" \t\n abc \r"), "abc");
  EXPECT_EQ(trim_unicode_whitespace("\u00a0\u3000a b\u2003"), "a b");
  EXPECT_EQ(trim_unicode_whitespace("\u200b"), "\u200b");  // zero-width space is not white space
  EXPECT_EQ(trim_unicode_whitespace("  "), "");
  EXPECT_EQ(trim_unicode_whitespace(""), "");
}

TEST(Text, CountsCharactersAndFindsControlCharacters) {
  EXPECT_EQ(count_scalar_values("ağ😀"), 3U);
  EXPECT_FALSE(has_control_character("düz metin"));
  EXPECT_TRUE(has_control_character("a\x1f"));
  EXPECT_TRUE(has_control_character("a\x7f"));
  EXPECT_TRUE(has_control_character("a\u009f"));
  EXPECT_FALSE(has_control_character("a\u00a0"));
}

TEST(Text, Utf8ValidityAndUnicodeLowerCase) {
  EXPECT_TRUE(is_valid_utf8("Dünya 🌍"));
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_FALSE(is_valid_utf8("ab\xff"));
  EXPECT_FALSE(is_valid_utf8("\xc3"));  // cut in the middle of a character
  EXPECT_EQ(unicode_lower("ÇAĞ Alpha ΣΟΦΟΣ"), "çağ alpha σοφος");
  EXPECT_EQ(unicode_lower("İ"), "i\xcc\x87");  // the same in every locale, Turkish included
}

TEST(Text, LoaderIdRule) {
  EXPECT_TRUE(is_loader_id("0.16.10+build_1-rc"));
  EXPECT_TRUE(is_loader_id(std::string(100, 'a')));
  for (const std::string& bad : {std::string(), std::string(101, 'a'), std::string("."), std::string(".."),
                                 std::string("a/b"), std::string("a b"), std::string("ü")}) {
    EXPECT_FALSE(is_loader_id(bad)) << bad;
  }
  EXPECT_TRUE(is_loader_id("..."));
}

TEST(DecodeLossy, ReplacesOnlyIllFormedBytes) {
  EXPECT_EQ(decode_lossy("İyi oyunlar"), "İyi oyunlar");
  EXPECT_EQ(decode_lossy("a\xff" "b"), "a\uFFFDb");
  // A truncated sequence is one replacement; a lone continuation byte another.
  EXPECT_EQ(decode_lossy("\xe2\x82" "x\x80"), "\uFFFDx\uFFFD");
  // Encoded surrogates are not UTF-8.
  EXPECT_EQ(decode_lossy("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");
}

}  // namespace
}  // namespace zenvar
