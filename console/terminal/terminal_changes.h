#pragma once
// What the program has changed on the terminal's own state while it runs,
// and the bytes that give each change back: the cursor's shape and colour
// (changed by the prompts), its visibility, Alt sent as an Escape prefix,
// keypad transmit mode and the alternate character set. The orderly hand-back and the emergency restore both
// take their bytes from here. Raw mode, the other change, is kept by the key
// input, which owns the terminal's settings. Pure.
#include <string>
#include <string_view>

namespace console {

class TerminalChanges {
 public:
  // The Linux console gives its cursor size back instead of a DECSCUSR.
  void setLinuxConsole(bool linuxConsole) { linuxConsole_ = linuxConsole; }

  // The cursor style (DECSCUSR's 0-6) to give back once a prompt changed
  // the shape; 0, the terminal's default, unless the terminal told. A
  // reported 1 goes back as 0: DECSCUSR makes both the blinking block, and
  // a terminal that reports 1 is in the state 0 gives (kitty reports its
  // own default, whatever shape that is, as 1, and 0 after a 1 is set).
  void setCursorStyleToRestore(int style);
  void cursorShapeChanged() { shapeChanged_ = true; }

  // The colour as the terminal reported it ("rgb:ffff/8888/0000"): only a
  // reported colour can be given back, so only then is it changed.
  void setCursorColourReported(std::string_view colour);
  bool cursorColourCanBeRestored() const { return !colourRestore_.empty(); }
  void cursorColourChanged() { colourChanged_ = true; }
  bool cursorColourIsChanged() const { return colourChanged_; }
  // The terminal's own reset (OSC 112) has given the colour back: it is not
  // set again.
  void cursorColourIsTheDefaultAgain() { colourChanged_ = false; }

  // Alt switched to the Escape prefix: returns the bytes that switch it, or
  // nothing once it is switched.
  std::string_view altSendsEscape();

  // Keypad transmit mode on (terminfo's smkx; rmkx gives it back): returns
  // the bytes that switch it on.
  std::string_view keypadTransmit(std::string on, std::string off);
  // Glyphs drawn through the alternate character set: `off` (rmacs) is
  // part of the restore, in case an emergency cuts a glyph short; `enable`
  // (enacs) is what makes the set available. Returns the bytes to send.
  std::string_view alternateCharacters(std::string enable, std::string off);

  // The cursor's part of the restore: attributes reset, shape and colour
  // back where a prompt changed them, the cursor shown.
  std::string cursorRestore() const;
  // The modes' part: the normal character set, Alt as found, keypad mode
  // off.
  std::string modesRestore() const;
  // Both, for the emergency restore.
  std::string restore() const { return cursorRestore() + modesRestore(); }
  // The modes set again after a stop.
  std::string modesAgain() const;

  // The cursor given back; the modes stay as they are, to be set again
  // after a stop.
  void cursorGivenBack() {
    shapeChanged_ = false;
    colourChanged_ = false;
  }

 private:
  bool linuxConsole_ = false;
  int restoreStyle_ = 0;
  bool shapeChanged_ = false;
  std::string colourRestore_;
  bool colourChanged_ = false;
  bool altChanged_ = false;
  std::string keypadOn_, keypadOff_;
  std::string alternateEnable_, alternateOff_;
};

}  // namespace console
