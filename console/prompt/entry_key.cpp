#include "console/prompt/entry_key.h"

#include <array>

namespace console {

namespace {

using K = EntryKey;

// Codes 0-31, each control character with the key it stands for. The ones
// entered as characters have no editing role and show as their glyphs.
constexpr std::array<EntryKey, 32> CONTROL = {
    K::Nothing,       // 0
    K::Character,     // 1  Ctrl+A
    K::WordLeft,      // 2  Ctrl+B
    K::Break,         // 3  Ctrl+C
    K::Character,     // 4  Ctrl+D
    K::DeleteToEnd,   // 5  Ctrl+E
    K::WordRight,     // 6  Ctrl+F
    K::Beep,          // 7  Ctrl+G
    K::Backspace,     // 8  Ctrl+H, Backspace
    K::Tab,           // 9  Ctrl+I, Tab
    K::LeaveInsert,   // 10 Ctrl+J, line feed
    K::Home,          // 11 Ctrl+K
    K::Beep,          // 12 Ctrl+L
    K::Enter,         // 13 Ctrl+M, Enter
    K::End,           // 14 Ctrl+N
    K::Character,     // 15 Ctrl+O
    K::Character,     // 16 Ctrl+P
    K::Character,     // 17 Ctrl+Q
    K::ToggleInsert,  // 18 Ctrl+R
    K::Character,     // 19 Ctrl+S
    K::Nothing,       // 20 Ctrl+T: no function-key line is shown
    K::Clear,         // 21 Ctrl+U
    K::Character,     // 22 Ctrl+V
    K::Character,     // 23 Ctrl+W
    K::Character,     // 24 Ctrl+X
    K::Character,     // 25 Ctrl+Y
    K::Character,     // 26 Ctrl+Z
    K::Clear,         // 27 Esc
    K::Right,         // 28 Ctrl+backslash
    K::Left,          // 29 Ctrl+]
    K::Beep,          // 30
    K::Beep,          // 31
};

EntryKey extendedKey(std::uint8_t scan) {
  switch (scan) {
    case 75: return K::Left;
    case 77: return K::Right;
    case 71: return K::Home;
    case 79: return K::End;
    case 115: return K::WordLeft;    // Ctrl+Left
    case 116: return K::WordRight;   // Ctrl+Right
    case 117: return K::DeleteToEnd; // Ctrl+End
    case 82: return K::ToggleInsert; // Ins
    case 83: return K::Delete;
    case 72:   // Up
    case 80:   // Down
    case 119:  // Ctrl+Home
    case 118:  // Ctrl+PgDn
      return K::Beep;
    default:
      break;
  }
  const bool altLetter = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                         (scan >= 44 && scan <= 50);
  const bool modifiedF11F12 = scan >= 135 && scan <= 140;
  return altLetter || modifiedF11F12 ? K::Beep : K::Nothing;
}

}  // namespace

EntryKey entryKey(std::string_view key) {
  if (key.size() == 1) {
    const auto code = static_cast<std::uint8_t>(key[0]);
    return code < CONTROL.size() ? CONTROL[code] : K::Character;
  }
  if (key.size() == 2 && key[0] == '\0') return extendedKey(static_cast<std::uint8_t>(key[1]));
  return K::Nothing;
}

}  // namespace console
