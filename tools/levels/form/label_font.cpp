#include "tools/levels/form/label_font.h"

#include <array>

namespace levels_tool {

namespace {

// One character and its rows from the top down.
struct FontEntry {
  char character;
  LabelGlyph glyph;
};

// Each row's bits from the left, bit 4 the leftmost pixel.
constexpr FontEntry FONT[] = {
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    // A swatch: a legend's sample of a colour.
    {'#', {0b11111, 0b11111, 0b11111, 0b11111, 0b11111, 0b11111, 0b11111}},
    {'&', {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101}},
    {'h', {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
};

}  // namespace

// A linear search, short enough for this table. The pointer leads into the constant table, so it
// stays valid and the caller does not own it.
const LabelGlyph* labelGlyph(char character) {
  for (const FontEntry& entry : FONT) {
    if (entry.character == character) return &entry.glyph;
  }
  return nullptr;
}

bool labelPixel(std::string_view text, int x, int y) {
  // Negative x must go before the division, which rounds toward zero: x = -3 would otherwise fall
  // on the first character.
  if (x < 0 || y < 0 || y >= LABEL_GLYPH_HEIGHT) return false;
  const auto index = static_cast<std::size_t>(x / LABEL_ADVANCE);
  const int column = x % LABEL_ADVANCE;
  // Column 5 is the gap between glyphs, and past the last character there is no ink.
  if (index >= text.size() || column >= LABEL_GLYPH_WIDTH) return false;
  const LabelGlyph* glyph = labelGlyph(text[index]);
  // The shift brings the column's bit to the lowest place. For "12" at (8, 0) the index is 1 and
  // the column 2, so the top row of '2', 0b01110, moves right by 2 and gives 1: ink.
  return glyph != nullptr && ((*glyph)[static_cast<std::size_t>(y)] >> (LABEL_GLYPH_WIDTH - 1 - column) & 1) != 0;
}

}  // namespace levels_tool
