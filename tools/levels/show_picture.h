#pragma once
// What `show` writes: the flag line, then the level's rows, in the editor's
// glyphs and colours when colour is wanted, else as the text form writes
// them. Cells whose byte lies past the end of the data file are marked, and
// a ruler may give the editor's screen columns and rows around the level.
#include <string>

#include "tools/levels/form/record_state.h"

namespace levels_tool {

// --color: auto colours only a terminal that is not 'dumb' with NO_COLOR
// unset or empty; always and never whatever the output.
enum class ColourWhen { Auto, Always, Never };

bool colourWanted(ColourWhen when);

struct ShowForm {
  bool colour = false;  // green '.' and full block on black, each row reset at its end
  bool ruler = false;   // columns 1 to 32 above the rows, rows 1 to 22 before them
};

// A level the file holds whole comes out without colour or ruler exactly
// as its text form; the cells of a partial or absent one that lie past the
// end of the file are a light shade (red with colour), and its flag line
// says so in a comment.
std::string levelPicture(const FileLevel& level, ShowForm form);

}  // namespace levels_tool
