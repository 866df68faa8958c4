#pragma once
// What each key does while an entry is typed: one character, or character 0
// followed by the PC scan code.
#include <cstdint>
#include <string_view>

namespace console {

enum class EntryKey : std::uint8_t {
  Character,     // entered as typed
  Enter,         // ends the entry
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  DeleteToEnd,
  Clear,
  ToggleInsert,
  Tab,
  LeaveInsert,   // Ctrl+J: nothing but the end of insert mode
  Break,
  Beep,          // only sounds the bell
  Nothing,
};

EntryKey entryKey(std::string_view key);

}  // namespace console
