#pragma once
// What the terminal named by TERM can do, as far as the screen needs it:
// read once from terminfo into plain values, so that the renderer and the
// device take them as given (and tests hand-make them).
#include <string_view>

namespace console {

struct TerminalCapabilities {
  // An erase (ESC [ 2 J, ESC [ K) fills in the current background colour;
  // without it erased cells take the terminal's default background.
  bool backgroundColourErase = true;
  // The cursor can be put anywhere; without it nothing can be drawn.
  bool cursorAddressing = true;
  // The Linux console and its variants: cursor size through "ESC [ ? n c",
  // no DECSCUSR, no OSC or DCS strings.
  bool linuxConsole = false;
};

// The capabilities of the terminal type `term` (TERM's value); nullptr, an
// empty name or one terminfo does not know: an ANSI terminal.
TerminalCapabilities capabilitiesOf(const char* term);

// The Linux console's name family: linux, linux-16color, linux-m, con80x25, ...
bool isLinuxConsoleName(std::string_view term);

}  // namespace console
