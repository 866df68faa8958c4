// The words of messages: names with control characters escaped, and the
// command a typo most likely meant.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tools/levels/form/control_escapes.h"
#include "tools/levels/form/nearest_word.h"

namespace {

// Controls with a letter escape use it and other bytes become three octal digits, so 0x9B shows as
// \233. A backslash is doubled, or a name holding the two characters \n would look like one
// holding a line feed.
TEST(ControlEscapes, ControlsAndStrayBytesAreEscapedLikeGnuToolsDoAndTextStays) {
  // The fields are std::string because one text holds a NUL, which would end a plain C string; its
  // length of 5 is given for the same reason. Literals such as "\x9b" "31m" are split so that the
  // hex escape does not swallow the digits after it.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"level4.txt", "level4.txt"},
      {"a\nb", "a\\nb"},
      {"\x1b[2J", "\\033[2J"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("nul\0x", 5), "nul\\000x"},
      {"\x7f\a\b\v\f", "\\177\\a\\b\\v\\f"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80"},
      {"\xC2\x9B" "31m", "\\302\\23331m"},       // C1 CSI in UTF-8
      {"\x9b" "31m", "\\23331m"},                // C1 CSI as a lone byte
      {"\xFF\xC3", "\\377\\303"},                // not UTF-8, cut short
      {"\xC0\xAF \xED\xA0\x80", "\\300\\257 \\355\\240\\200"},  // overlong, surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(levels_tool::escapeControls(c.text), c.shown);
}

// Swapped neighbours (shwo), a missing letter (lst) and a capital (List) still find their command.
// Taking three characters out of lis-t-x to reach list is too far, and an empty word has no
// nearest one.
TEST(NearestWord, ATypoOfACommandIsToldAndAnythingFartherIsNot) {
  constexpr std::array<std::string_view, 8> commands = {"list", "export", "import", "copy",
                                                         "clear", "show", "render", "help"};
  const struct {
    const char* typed;
    std::optional<std::string_view> meant;
  } cases[] = {
      {"lst", "list"},      {"exprot", "export"}, {"improt", "import"}, {"cpy", "copy"},    {"rendr", "render"},
      {"shwo", "show"},     {"List", "list"},     {"clera", "clear"},   {"hepl", "help"},   {"expor", "export"},
      {"x", std::nullopt},  {"bogus", std::nullopt}, {"", std::nullopt}, {"rm", std::nullopt}, {"lis-t-x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(levels_tool::nearestWord(c.typed, commands), c.meant) << c.typed;
}

}  // namespace
