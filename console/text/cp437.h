#pragma once
// Code page 437, the character set of the PC text console, and Unicode.
// Every code 0-255 has a glyph: the graphic symbols for 1-31 and 127 (the
// smileys, card suits, arrows, the house), the accented letters, the box and
// block drawing characters (219 is the full block) and the Greek and maths
// signs. Code 0 shows as a blank.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console::cp437 {

// The glyph of a set cell on the editor's screen.
inline constexpr std::uint8_t FULL_BLOCK = 219;

// The Unicode code point of a code's glyph; code 0 gives U+0000.
char32_t toUnicode(std::uint8_t code);

// The code of a character: the standard glyph set plus a few look-alikes
// (Greek beta for 225, micro and mu for 230, ...). Nothing for characters the
// code page lacks.
std::optional<std::uint8_t> fromUnicode(char32_t character);

// The code a typed character gives as a key: its code, but nothing for the
// glyphs of the control codes 1-31 and 127, which stand for those codes
// only on the screen: a typed left arrow (U+2190) is no Escape, a note
// (U+266A) no Enter.
std::optional<std::uint8_t> typedCode(char32_t character);

// The UTF-8 bytes that show a code on a terminal; code 0 is a blank.
std::string_view glyph(std::uint8_t code);

// UTF-8 of one code point (no checks beyond the 21-bit range).
std::string utf8(char32_t character);

}  // namespace console::cp437
