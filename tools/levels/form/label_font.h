#pragma once
// The small bitmap font of the sheets' labels: 5 by 7 pixels a glyph, 6
// apart, for the digits, '-', the flag's "&h" and hexadecimal digits, the
// capitals of ABSENT and PARTIAL and of a change's legend (BEFORE, AFTER,
// SET, CLEARED), and '#', a full swatch. Built in, so that a picture needs no
// font on the machine and looks the same everywhere.
#include <array>
#include <cstdint>
#include <string_view>

namespace levels_tool {

inline constexpr int LABEL_GLYPH_WIDTH = 5;
inline constexpr int LABEL_GLYPH_HEIGHT = 7;
inline constexpr int LABEL_ADVANCE = 6;

using LabelGlyph = std::array<std::uint8_t, LABEL_GLYPH_HEIGHT>;

// The glyph of a character; nothing for a blank or a character the font
// lacks (both show as space).
const LabelGlyph* labelGlyph(char character);

// Whether font pixel (x, y) of the text, in font pixels from its top left
// corner, is ink.
bool labelPixel(std::string_view text, int x, int y);

}  // namespace levels_tool
