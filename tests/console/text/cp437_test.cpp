// Code page 437 and Unicode: every code has its glyph and comes back.
#include "console/text/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace cp437 = console::cp437;

// Checks the table between the 256 codes and Unicode in both directions. Inserting into the set
// catches two codes with one character, which would leave the way back ambiguous, and the reverse
// lookup must then give the code it started from. The later tests pin the glyphs to a written-out
// page and try characters outside it and the UTF-8 encoder.
TEST(Cp437, EveryCodeRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437::toUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " shares its glyph";
    auto back = cp437::fromUnicode(glyph);
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
}

// Starts at 1 because code 0 is the exception: its character is U+0000 but its glyph is a blank.
TEST(Cp437, GlyphsAreTheirUtf8) {
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(cp437::glyph(c), cp437::utf8(cp437::toUnicode(c))) << "code " << code;
  }
}

// The whole code page, sixteen codes a row; code 0 shows as a blank and 255
// is the no-break space.
constexpr const char* GOLDEN[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    "áíóúñÑªº¿⌐¬½¼¡«»",
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    "αßΓπΣσµτΦΘΩδ∞φε∩",
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

TEST(Cp437, EveryGlyphOfTheCodePage) {
  for (int row = 0; row < 16; ++row) {
    std::string expected;
    // Row and column are the high and low half of the code: row 14, column 1 is 225, the sharp s.
    for (int column = 0; column < 16; ++column) expected += cp437::glyph(static_cast<std::uint8_t>(16 * row + column));
    EXPECT_EQ(expected, GOLDEN[row]) << "codes " << 16 * row << " to " << 16 * row + 15;
  }
  EXPECT_EQ(cp437::toUnicode(0), U'\0');
}

TEST(Cp437, AsciiIsItself) {
  // Stops before 127, which is a house-shaped glyph here and not the ASCII control character.
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(cp437::toUnicode(static_cast<std::uint8_t>(code)), static_cast<char32_t>(code));
  }
}

TEST(Cp437, CharactersTheCodePageLacks) {
  EXPECT_FALSE(cp437::fromUnicode(0x20AC).has_value());   // euro
  EXPECT_FALSE(cp437::fromUnicode(0x1F600).has_value());  // an emoji
  EXPECT_FALSE(cp437::fromUnicode(0x00C0).has_value());   // A grave
  // An extra way in that does not come back: code 225 itself turns into U+00DF.
  EXPECT_EQ(cp437::fromUnicode(0x03B2), 225);             // beta looks like sharp s
}

TEST(Cp437, Utf8Lengths) {
  EXPECT_EQ(cp437::utf8(0x41), "A");
  EXPECT_EQ(cp437::utf8(0xE9), "\xc3\xa9");
  EXPECT_EQ(cp437::utf8(0x2588), "\xe2\x96\x88");
  EXPECT_EQ(cp437::utf8(0x1F600), "\xf0\x9f\x98\x80");
}

}  // namespace
