#pragma once
// What `show` writes: the level in the editor's glyphs and colours when
// colour is wanted, else exactly the text form.
#include <string>

namespace levels_tool {

// --color: auto colours only a terminal that is not 'dumb' with NO_COLOR
// unset or empty; always and never whatever the output.
enum class ColourWhen { Auto, Always, Never };

bool colourWanted(ColourWhen when);

// The text form with the rows as the editor shows them, green '.' and full
// block on black; each row resets at its end, so nothing coloured spills
// into the next line.
std::string terminalPicture(const std::string& text);

}  // namespace levels_tool
