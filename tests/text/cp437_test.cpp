// Code page 437 and Unicode: every code has its glyph and comes back.
#include "console/text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace cp437 = console::cp437;

TEST(Cp437, EveryCodeRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437::toUnicode(static_cast<std::uint8_t>(code));
    // A repeated character makes insert report false, so the 256 codes need 256 different
    // characters.
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " shares its glyph";
    auto back = cp437::fromUnicode(glyph);
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
}

// Starts at 1: glyph(0) is a blank, while toUnicode(0) can't be U+0020, which code 32 already has.
TEST(Cp437, GlyphsAreTheirUtf8) {
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(cp437::glyph(c), cp437::utf8(cp437::toUnicode(c))) << "code " << code;
  }
}

// Fixed pairs pin the table itself; the round trip alone would also pass with two codes swapped.
TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(cp437::glyph(0), " ");  // code 0 shows as a blank
  EXPECT_EQ(cp437::glyph(' '), " ");
  EXPECT_EQ(cp437::glyph('.'), ".");
  EXPECT_EQ(cp437::glyph(219), "\u2588");  // full block
  EXPECT_EQ(cp437::glyph(1), "\u263A");
  EXPECT_EQ(cp437::glyph(7), "\u2022");
  EXPECT_EQ(cp437::glyph(31), "\u25BC");
  EXPECT_EQ(cp437::glyph(127), "\u2302");
  EXPECT_EQ(cp437::glyph(128), "\u00C7");
  EXPECT_EQ(cp437::glyph(176), "\u2591");
  EXPECT_EQ(cp437::glyph(196), "\u2500");
  EXPECT_EQ(cp437::glyph(205), "\u2550");
  EXPECT_EQ(cp437::glyph(224), "\u03B1");
  EXPECT_EQ(cp437::glyph(225), "\u00DF");
  EXPECT_EQ(cp437::glyph(254), "\u25A0");
  EXPECT_EQ(cp437::glyph(255), "\u00A0");
}

// Ends at 126, as code 127 is U+2302 rather than the ASCII control.
TEST(Cp437, AsciiIsItself) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(cp437::toUnicode(static_cast<std::uint8_t>(code)), static_cast<char32_t>(code));
  }
}

TEST(Cp437, CharactersTheCodePageLacks) {
  EXPECT_FALSE(cp437::fromUnicode(0x20AC).has_value());   // euro
  EXPECT_FALSE(cp437::fromUnicode(0x1F600).has_value());  // an emoji
  EXPECT_FALSE(cp437::fromUnicode(0x00C0).has_value());   // A grave
  // fromUnicode takes more than toUnicode gives: 225 goes back to U+00DF, so beta doesn't
  // round-trip.
  EXPECT_EQ(cp437::fromUnicode(0x03B2), 225);             // beta looks like sharp s
}

// One sample for each length from one to four bytes. U+00E9 splits into the bits 00011 and 101001,
// giving C3 A9; U+1F600 shows that utf8 also encodes characters the page lacks.
TEST(Cp437, Utf8Lengths) {
  EXPECT_EQ(cp437::utf8(0x41), "A");
  EXPECT_EQ(cp437::utf8(0xE9), "\xc3\xa9");
  EXPECT_EQ(cp437::utf8(0x2588), "\xe2\x96\x88");
  EXPECT_EQ(cp437::utf8(0x1F600), "\xf0\x9f\x98\x80");
}

}  // namespace
