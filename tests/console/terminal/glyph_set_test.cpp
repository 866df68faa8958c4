// The glyphs in the locale's character set, and the keys typed in it.
#include "console/terminal/glyph_set.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text/cp437.h"

namespace {

using console::AlternateCharacters;
using console::GlyphSet;

// xterm's entry has no solid block; screen's (and the Linux console's) has.
const AlternateCharacters XTERM{"``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B"};
const AlternateCharacters SCREEN{"++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x0e", "\x0f"};
const AlternateCharacters NONE{};

bool hasControl(std::string_view bytes) {
  for (unsigned char b : bytes) {
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) return true;
  }
  return false;
}

TEST(GlyphSet, Utf8IsTheCodePagesGlyphs) {
  for (const char* codeset : {"UTF-8", "utf8", ""}) {
    const GlyphSet set = GlyphSet::forCharacterSet(codeset, XTERM);
    EXPECT_TRUE(set.isUtf8()) << codeset;
    for (int code = 0; code < 256; ++code) {
      ASSERT_EQ(set.glyph(static_cast<std::uint8_t>(code)), console::cp437::glyph(static_cast<std::uint8_t>(code)));
    }
  }
}

struct Case {
  const char* codeset;
  const AlternateCharacters* alternate;
  std::uint8_t code;
  std::string glyph;
};

TEST(GlyphSet, EachGlyphAsTheCharacterSetHasItOrTheAlternateSetOrAStandIn) {
  const Case cases[] = {
      {"ISO-8859-1", &XTERM, 130, "\xe9"},   // e acute, as Latin-1 has it
      {"ISO-8859-1", &XTERM, 255, "\xa0"},   // no-break space
      {"ISO-8859-1", &XTERM, 219, "#"},      // the full block: not in xterm's alternate set
      {"ISO-8859-1", &SCREEN, 219, "\x0e" "0\x0f"},
      {"ISO-8859-1", &XTERM, 196, "\x1b(0q\x1b(B"},  // a line through the alternate set
      {"ISO-8859-1", &XTERM, 205, "\x1b(0q\x1b(B"},  // the double line as the single one
      {"ISO-8859-1", &XTERM, 201, "\x1b(0l\x1b(B"},
      {"ISO-8859-1", &NONE, 196, "-"},
      {"ISO-8859-1", &NONE, 186, "|"},
      {"ISO-8859-1", &NONE, 206, "+"},
      {"ISO-8859-1", &NONE, 177, "#"},
      {"ISO-8859-1", &XTERM, 177, "\x1b(0" "a\x1b(B"},
      {"ISO-8859-1", &XTERM, 224, "?"},      // alpha: neither in Latin-1 nor a line
      {"ISO-8859-1", &XTERM, 'A', "A"},
      {"ISO-8859-1", &XTERM, 0, " "},
      {"ANSI_X3.4-1968", &XTERM, 130, "?"},  // the C locale: ASCII only
      {"ANSI_X3.4-1968", &NONE, 219, "#"},
      {"ISO-8859-15", &XTERM, 130, "\xe9"},
      // KOI8-R has the box drawing characters, some of them among 0x80-0x9F:
      // those go through the alternate set.
      {"KOI8-R", &XTERM, 196, "\x1b(0q\x1b(B"},
      // The code page itself as the locale's set: its own bytes, but for
      // those among 0x80-0x9F.
      {"CP437", &XTERM, 219, "\xdb"},
      {"CP437", &XTERM, 130, "?"},
  };
  for (const Case& c : cases) {
    const GlyphSet set = GlyphSet::forCharacterSet(c.codeset, *c.alternate);
    EXPECT_FALSE(set.isUtf8()) << c.codeset;
    EXPECT_EQ(set.glyph(c.code), c.glyph) << c.codeset << " code " << int(c.code);
  }
}

TEST(GlyphSet, NoGlyphHoldsAControlByteBeyondTheAlternateSetsOwn) {
  for (const char* codeset : {"ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968", "KOI8-R", "CP1252", "CP437"}) {
    for (const AlternateCharacters* alternate : {&XTERM, &SCREEN, &NONE}) {
      const GlyphSet set = GlyphSet::forCharacterSet(codeset, *alternate);
      for (int code = 0; code < 256; ++code) {
        std::string glyph(set.glyph(static_cast<std::uint8_t>(code)));
        if (glyph.size() > 1 && glyph.substr(0, alternate->on.size()) == alternate->on) {
          glyph = glyph.substr(alternate->on.size(), glyph.size() - alternate->on.size() - alternate->off.size());
        }
        ASSERT_EQ(glyph.size(), 1u) << codeset << " code " << code;
        ASSERT_FALSE(hasControl(glyph)) << codeset << " code " << code;
      }
    }
  }
}

TEST(GlyphSet, TypedBytesThroughTheCharacterSet) {
  const GlyphSet latin1 = GlyphSet::forCharacterSet("ISO-8859-1", XTERM);
  const auto& typed = latin1.typedCodes();
  EXPECT_EQ(typed[0xE9 - 0x80], 130);  // e acute
  EXPECT_EQ(typed[0xC7 - 0x80], 128);  // C cedilla
  EXPECT_EQ(typed[0xB0 - 0x80], 248);  // degree
  EXPECT_EQ(typed[0xA4 - 0x80], 0);    // the currency sign: not in the code page
  // The section and pilcrow signs are code page 437's glyphs of the control
  // codes 21 and 20 (Ctrl+U, Ctrl+T): typed, they are no keys.
  EXPECT_EQ(typed[0xA7 - 0x80], 0);
  EXPECT_EQ(typed[0xB6 - 0x80], 0);
  for (int b = 0x80; b < 0xA0; ++b) EXPECT_EQ(typed[static_cast<std::size_t>(b - 0x80)], 0) << "C1 " << b;
  const GlyphSet ascii = GlyphSet::forCharacterSet("ANSI_X3.4-1968", XTERM);
  for (std::uint8_t code : ascii.typedCodes()) EXPECT_EQ(code, 0);
}

TEST(GlyphSet, AnUnknownCharacterSetIsTakenForUtf8) {
  EXPECT_TRUE(GlyphSet::forCharacterSet("NO-SUCH-CHARSET", XTERM).isUtf8());
}

TEST(GlyphSet, UsesTheAlternateSetOnlyWhereAGlyphNeedsIt) {
  EXPECT_TRUE(GlyphSet::forCharacterSet("ISO-8859-1", XTERM).usesAlternateCharacters());
  EXPECT_FALSE(GlyphSet::forCharacterSet("ISO-8859-1", NONE).usesAlternateCharacters());
  EXPECT_FALSE(GlyphSet::forCharacterSet("UTF-8", XTERM).usesAlternateCharacters());
}

}  // namespace
