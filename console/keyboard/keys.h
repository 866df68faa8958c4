#pragma once
// The key vocabulary: every extended key of the PC keyboard the program
// knows, by its scan code (the enhanced keyboard's set as the BIOS reports
// it), and the key text it arrives as: character 0 followed by that code.
// The decoder produces these texts, the entry and the editor compare
// against them; all three name a key only through this file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The keys that come in four forms, one for each modifier held.
enum class ExtendedKey : std::uint8_t {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
inline constexpr std::size_t EXTENDED_KEY_COUNT = 22;

// When several modifiers are held Alt wins over Ctrl and Ctrl over Shift.
enum class Modifier : std::uint8_t { None, Shift, Ctrl, Alt };

// By key, then by modifier. Shift leaves the navigation keys as they are,
// as on the PC.
inline constexpr std::array<std::array<std::uint8_t, 4>, EXTENDED_KEY_COUNT> EXTENDED_SCAN_CODES = {{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // Page Up
    {81, 81, 118, 161},    // Page Down
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
}};

constexpr std::uint8_t scanCode(ExtendedKey key, Modifier held = Modifier::None) {
  return EXTENDED_SCAN_CODES[static_cast<std::size_t>(key)][static_cast<std::size_t>(held)];
}

// The extended keys outside that table.
inline constexpr std::uint8_t CTRL_AT_SCAN = 3;     // Ctrl+@ (Ctrl+2), which sends byte 0
inline constexpr std::uint8_t SHIFT_TAB_SCAN = 15;  // back tab

// Alt with a letter (either case), a digit, '-' or '=': that key's scan
// code; 0 for a key that has none with Alt.
constexpr std::uint8_t altScanCode(char c) {
  constexpr std::uint8_t LETTERS[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
  };
  if (c >= 'a' && c <= 'z') return LETTERS[c - 'a'];
  if (c >= 'A' && c <= 'Z') return LETTERS[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

constexpr bool isAltLetterScan(std::uint8_t scan) {
  for (char c = 'a'; c <= 'z'; ++c) {
    if (altScanCode(c) == scan) return true;
  }
  return false;
}

namespace key_texts {
// Every two-byte text, 0 and the code, side by side, so that a key text is
// a view of fixed storage.
constexpr std::array<char, 512> all() {
  std::array<char, 512> texts{};
  for (std::size_t code = 0; code < 256; ++code) texts[2 * code + 1] = static_cast<char>(code);
  return texts;
}
inline constexpr std::array<char, 512> ALL = all();
}  // namespace key_texts

// The key text of the extended key with this scan code.
constexpr std::string_view keyText(std::uint8_t scan) { return {key_texts::ALL.data() + 2 * scan, 2}; }
constexpr std::string_view keyText(ExtendedKey key, Modifier held = Modifier::None) {
  return keyText(scanCode(key, held));
}

// The scan code of a key text, when it is an extended key's.
constexpr std::optional<std::uint8_t> extendedScanCode(std::string_view text) {
  if (text.size() != 2 || text[0] != '\0') return std::nullopt;
  return static_cast<std::uint8_t>(text[1]);
}

}  // namespace console
