#pragma once
// What the terminal named by TERM can do, as far as the screen needs it:
// read once from terminfo into plain values, so that the renderer and the
// device take them as given (and tests hand-make them).
#include <string>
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
  // Keypad transmit mode (smkx, rmkx): with it the keys send the forms
  // terminfo lists; empty where the entry has none.
  std::string keypadOn;
  std::string keypadOff;
  // The alternate character set (acsc, smacs, rmacs, enacs), for block and
  // line glyphs where the locale's character set has none.
  std::string alternateCharacters;
  std::string alternateOn;
  std::string alternateOff;
  std::string alternateEnable;
};

// The capabilities of the terminal type `term` (TERM's value); nullptr, an
// empty name or one terminfo does not know: an ANSI terminal.
TerminalCapabilities capabilitiesOf(const char* term);

// Whether the program runs under GNU screen: its STY, or a screen entry
// without tmux's TMUX (tmux uses the same entries).
bool isGnuScreen(const char* term, const char* sty, const char* tmux);

// The Linux console's name family: linux, linux-16color, linux-m, con80x25, ...
bool isLinuxConsoleName(std::string_view term);

}  // namespace console
