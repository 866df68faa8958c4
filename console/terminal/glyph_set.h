#pragma once
// How each code page 437 code is shown on the terminal, in the locale's
// character set: UTF-8 as it is; in any other, the character as that set
// has it, the block and line glyphs it lacks through the terminal's
// alternate character set where terminfo offers them, and a fixed ASCII
// stand-in otherwise ('#' for the full block). No glyph holds a byte in
// 0x80-0x9F, which an 8-bit terminal takes as a C1 control. The keys typed
// in such a set are read back through the same character set.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/text/cp437.h"

namespace console {

// The terminal's alternate character set as terminfo describes it.
struct AlternateCharacters {
  std::string pairs;  // acsc: VT100 graphic character, then the terminal's
  std::string on;     // smacs
  std::string off;    // rmacs
};

class GlyphSet {
 public:
  // UTF-8: the code page's own glyphs, no table of its own.
  GlyphSet() = default;
  // The character set `codeset` (nl_langinfo(CODESET)'s name); UTF-8 when
  // iconv does not know it.
  static GlyphSet forCharacterSet(std::string_view codeset, const AlternateCharacters& alternate);

  std::string_view glyph(std::uint8_t code) const { return table_ ? table_->glyphs[code] : cp437::glyph(code); }
  bool isUtf8() const { return !table_; }
  // Whether some glyph goes through the alternate character set.
  bool usesAlternateCharacters() const { return table_ && table_->usesAlternate; }

  // The code page 437 code of each byte 0x80-0xFF typed in this character
  // set; 0 for a byte that is none (C1 controls, which the key decoder reads
  // as the controls they are, and characters the code page lacks). All zero
  // for UTF-8.
  const std::array<std::uint8_t, 128>& typedCodes() const;

 private:
  // Another character set's glyphs and typed codes, shared by the copies.
  struct Table {
    std::array<std::string, 256> glyphs;
    std::array<std::uint8_t, 128> typed{};
    bool usesAlternate = false;
  };
  std::shared_ptr<const Table> table_;
};

// nl_langinfo(CODESET) under the user's locale (LC_ALL, LC_CTYPE, LANG),
// which this sets for the character type.
std::string localeCharacterSet();

}  // namespace console
