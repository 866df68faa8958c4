#include "console/prompt/entry_key.h"

#include <array>

#include "console/keyboard/keys.h"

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

// F11 and F12 with Shift, Ctrl or Alt.
bool modifiedF11OrF12(std::uint8_t scan) {
  for (ExtendedKey key : {ExtendedKey::F11, ExtendedKey::F12}) {
    for (Modifier held : {Modifier::Shift, Modifier::Ctrl, Modifier::Alt}) {
      if (scanCode(key, held) == scan) return true;
    }
  }
  return false;
}

EntryKey extendedKey(std::uint8_t scan) {
  using enum ExtendedKey;
  switch (scan) {
    case scanCode(Left): return K::Left;
    case scanCode(Right): return K::Right;
    case scanCode(Home): return K::Home;
    case scanCode(End): return K::End;
    case scanCode(Left, Modifier::Ctrl): return K::WordLeft;
    case scanCode(Right, Modifier::Ctrl): return K::WordRight;
    case scanCode(End, Modifier::Ctrl): return K::DeleteToEnd;
    case scanCode(Insert): return K::ToggleInsert;
    case scanCode(Delete): return K::Delete;
    case scanCode(Up):
    case scanCode(Down):
    case scanCode(Home, Modifier::Ctrl):
    case scanCode(PageDown, Modifier::Ctrl):
      return K::Beep;
    default:
      break;
  }
  return isAltLetterScan(scan) || modifiedF11OrF12(scan) ? K::Beep : K::Nothing;
}

}  // namespace

EntryKey entryKey(std::string_view key) {
  if (key.size() == 1) {
    const auto code = static_cast<std::uint8_t>(key[0]);
    return code < CONTROL.size() ? CONTROL[code] : K::Character;
  }
  if (const auto scan = extendedScanCode(key)) return extendedKey(*scan);
  return K::Nothing;
}

}  // namespace console
