/*
 * Checks the two-byte texts that stand for keys without a character of their own: character zero,
 * then a scan code. The first test takes key and modifier through keyText to the text, and back to
 * the code with extendedScanCode. The second works on the bare codes and looks for collisions
 * across the whole table, the third checks the Alt codes by keyboard row, and the last gives
 * extendedScanCode texts it must refuse. The tests share no state and can run in any order.
 */
#include "console/keyboard/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace {

using console::ExtendedKey;
using console::keyText;
using console::Modifier;

// The braces make a string of exactly two characters; built from a plain C string it would end at
// the zero and be empty.
std::string bytes(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The texts written out by hand, as the PC keyboard gives them: the editor's
// arrows, the navigation keys, the function keys with each modifier and the
// entry's Ctrl keys.
TEST(Keys, EachNamedKeyGivesItsScanCodeAfterCharacterZero) {
  struct Case {
    ExtendedKey key;
    Modifier held;
    std::string text;
  };
  // Function keys F1 to F10 are checked at both ends of each run of ten, such as 59 and 68 alone
  // or 84 and 93 with Shift. F11 and F12 have pairs of their own, starting at 133.
  const Case cases[] = {
      {ExtendedKey::Up, Modifier::None, std::string("\0H", 2)},
      {ExtendedKey::Left, Modifier::None, std::string("\0K", 2)},
      {ExtendedKey::Right, Modifier::None, std::string("\0M", 2)},
      {ExtendedKey::Down, Modifier::None, std::string("\0P", 2)},
      {ExtendedKey::Home, Modifier::None, bytes(71)},
      {ExtendedKey::End, Modifier::None, bytes(79)},
      {ExtendedKey::PageUp, Modifier::None, bytes(73)},
      {ExtendedKey::PageDown, Modifier::None, bytes(81)},
      {ExtendedKey::Insert, Modifier::None, bytes(82)},
      {ExtendedKey::Delete, Modifier::None, bytes(83)},
      {ExtendedKey::Up, Modifier::Shift, bytes(72)},
      {ExtendedKey::Delete, Modifier::Shift, bytes(83)},
      {ExtendedKey::F1, Modifier::None, bytes(59)},
      {ExtendedKey::F10, Modifier::None, bytes(68)},
      {ExtendedKey::F11, Modifier::None, bytes(133)},
      {ExtendedKey::F12, Modifier::None, bytes(134)},
      {ExtendedKey::F1, Modifier::Shift, bytes(84)},
      {ExtendedKey::F10, Modifier::Shift, bytes(93)},
      {ExtendedKey::F1, Modifier::Ctrl, bytes(94)},
      {ExtendedKey::F10, Modifier::Ctrl, bytes(103)},
      {ExtendedKey::F1, Modifier::Alt, bytes(104)},
      {ExtendedKey::F10, Modifier::Alt, bytes(113)},
      {ExtendedKey::F11, Modifier::Shift, bytes(135)},
      {ExtendedKey::F12, Modifier::Shift, bytes(136)},
      {ExtendedKey::F11, Modifier::Ctrl, bytes(137)},
      {ExtendedKey::F12, Modifier::Ctrl, bytes(138)},
      {ExtendedKey::F11, Modifier::Alt, bytes(139)},
      {ExtendedKey::F12, Modifier::Alt, bytes(140)},
      {ExtendedKey::Left, Modifier::Ctrl, bytes(115)},
      {ExtendedKey::Right, Modifier::Ctrl, bytes(116)},
      {ExtendedKey::End, Modifier::Ctrl, bytes(117)},
      {ExtendedKey::PageDown, Modifier::Ctrl, bytes(118)},
      {ExtendedKey::Home, Modifier::Ctrl, bytes(119)},
      {ExtendedKey::PageUp, Modifier::Ctrl, bytes(132)},
      {ExtendedKey::Up, Modifier::Ctrl, bytes(141)},
      {ExtendedKey::Down, Modifier::Ctrl, bytes(145)},
      {ExtendedKey::Insert, Modifier::Ctrl, bytes(146)},
      {ExtendedKey::Delete, Modifier::Ctrl, bytes(147)},
      {ExtendedKey::Home, Modifier::Alt, bytes(151)},
      {ExtendedKey::Up, Modifier::Alt, bytes(152)},
      {ExtendedKey::PageUp, Modifier::Alt, bytes(153)},
      {ExtendedKey::Left, Modifier::Alt, bytes(155)},
      {ExtendedKey::Right, Modifier::Alt, bytes(157)},
      {ExtendedKey::End, Modifier::Alt, bytes(159)},
      {ExtendedKey::Down, Modifier::Alt, bytes(160)},
      {ExtendedKey::PageDown, Modifier::Alt, bytes(161)},
      {ExtendedKey::Insert, Modifier::Alt, bytes(162)},
      {ExtendedKey::Delete, Modifier::Alt, bytes(163)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " held " << static_cast<int>(c.held));
    EXPECT_EQ(keyText(c.key, c.held), c.text);
    // The cast matters for codes above 127: where char is signed, 133 is stored as -123 and would
    // not compare equal.
    EXPECT_EQ(console::extendedScanCode(c.text), static_cast<unsigned char>(c.text[1]));
  }
  EXPECT_EQ(keyText(console::SHIFT_TAB_SCAN), bytes(15));
  EXPECT_EQ(keyText(console::CTRL_AT_SCAN), bytes(3));
}

// A key the editor or the entry tells apart must never share its text with
// another: only Shift on the navigation keys gives the same text as the key
// alone, as on the PC.
TEST(Keys, NoTwoKeysShareAText) {
  std::map<unsigned, std::string> owner;
  const auto claim = [&owner](unsigned scan, const std::string& name) {
    // emplace leaves an existing entry alone and returns it, so on a duplicate the message can
    // name both keys.
    const auto [at, fresh] = owner.emplace(scan, name);
    EXPECT_TRUE(fresh) << name << " has the code of " << at->second << ": " << scan;
  };
  // Indexed by the numeric value of Modifier, so the order here must follow the enum: none, Shift,
  // Ctrl, Alt.
  const char* const modifiers[] = {"", "Shift+", "Ctrl+", "Alt+"};
  for (std::size_t k = 0; k < console::EXTENDED_KEY_COUNT; ++k) {
    const auto key = static_cast<ExtendedKey>(k);
    for (unsigned held = 0; held < 4; ++held) {
      // Relies on the enum listing the navigation keys before F1.
      const bool navigation = key < ExtendedKey::F1;
      // Shift with a navigation key is compared, not claimed: its code already belongs to the key
      // alone and a claim would fail.
      if (navigation && held == 1) {
        EXPECT_EQ(console::scanCode(key, Modifier::Shift), console::scanCode(key)) << "key " << k;
        continue;
      }
      claim(console::scanCode(key, static_cast<Modifier>(held)), modifiers[held] + std::to_string(k));
    }
  }
  for (char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789-=")) {
    claim(console::altScanCode(c), std::string("Alt+") + c);
  }
  claim(console::SHIFT_TAB_SCAN, "Shift+Tab");
  claim(console::CTRL_AT_SCAN, "Ctrl+@");
  // A single key without a code would claim 0 unopposed, so uniqueness alone would not show it.
  EXPECT_EQ(owner.count(0), 0u) << "0 is no key's code";
}

TEST(Keys, AltGivesTheScanCodeOfTheKeyOnThePcLayout) {
  struct Row {
    std::string_view keys;
    unsigned first;
  };
  // Codes rise by one along each row, so p, at index 9 of the first, is 16 + 9 = 25. The digits
  // start at 1, and 0 follows 9 with 129.
  for (const Row& row : {Row{"qwertyuiop", 16}, Row{"asdfghjkl", 30}, Row{"zxcvbnm", 44}, Row{"123456789", 120},
                         Row{"0-=", 129}}) {
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      const char c = row.keys[i];
      EXPECT_EQ(console::altScanCode(c), row.first + i) << c;
      // Only letters have an upper-case twin, which must give the same code, and only their codes
      // count as letter scans.
      if (c >= 'a' && c <= 'z') {
        EXPECT_EQ(console::altScanCode(static_cast<char>(c - 'a' + 'A')), row.first + i) << c;
        EXPECT_TRUE(console::isAltLetterScan(static_cast<std::uint8_t>(row.first + i))) << c;
      }
    }
  }
  // Includes the characters just outside A to Z and a to z, where a range check off by one would
  // show.
  for (char c : std::string_view("!@[`{~ \t\x1b")) EXPECT_EQ(console::altScanCode(c), 0) << static_cast<int>(c);
  // 15 and 26, 29 and 39, 43 and 51 lie just outside the three letter rows; 120 is Alt+1, an Alt
  // code but no letter.
  for (unsigned scan : {15u, 26u, 29u, 39u, 43u, 51u, 59u, 120u}) {
    EXPECT_FALSE(console::isAltLetterScan(static_cast<std::uint8_t>(scan))) << scan;
  }
}

TEST(Keys, OnlyTwoByteTextsAfterCharacterZeroAreExtended) {
  // The lengths are given where a text holds a zero, since string_view would otherwise stop there.
  for (std::string_view text : {std::string_view("H"), std::string_view("\x1b"), std::string_view("\0", 1),
                                std::string_view("\0HH", 3), std::string_view("aH"), std::string_view()}) {
    EXPECT_FALSE(console::extendedScanCode(text).has_value()) << text.size();
  }
}

}  // namespace
