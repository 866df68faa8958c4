// Two texts of a level compared place by place, in unified-diff form.
#include "tools/levels/form/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using levels_tool::KeyedLine;
using levels_tool::keyedHunks;
using levels_tool::unifiedHunks;

// Lines "1".."n", with the given lines replaced.
std::string lines(int n, int changedA = 0, int changedB = 0) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i == changedA || i == changedB ? "x" : std::to_string(i)) + "\n";
  return text;
}

TEST(UnifiedDiff, ChangesCloserThanTwoContextsShareAHunk) {
  const struct {
    std::string before, after, hunks;
  } cases[] = {
      {lines(23), lines(23), ""},
      // Line 1: context only after it.
      {lines(23), lines(23, 1), "@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n"},
      // Six same lines between lines 5 and 12: one hunk, as diff -u makes it.
      {lines(23), lines(23, 5, 12),
       "@@ -2,14 +2,14 @@\n 2\n 3\n 4\n-5\n+x\n 6\n 7\n 8\n 9\n 10\n 11\n-12\n+x\n 13\n 14\n 15\n"},
      // Seven between lines 5 and 13: two.
      {lines(23), lines(23, 5, 13),
       "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+x\n 6\n 7\n 8\n@@ -10,7 +10,7 @@\n 10\n 11\n 12\n-13\n+x\n 14\n 15\n 16\n"},
      // A one-line text: no count.
      {"a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n"},
      // Nothing on one side: the line before the hunk, and no lines.
      {"", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
      // Neighbouring changed lines: taken out together, then put in.
      {lines(5), "1\nx\ny\n4\n5\n", "@@ -1,5 +1,5 @@\n 1\n-2\n-3\n+x\n+y\n 4\n 5\n"},
      // A last line without a line feed.
      {"a\nb", "a\nc", "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of file\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(unifiedHunks(c.before, c.after), c.hunks) << c.before << "|" << c.after;
}

// Lines set against the other text's line of the same key: one only on a
// side is taken out or put in, and the numbers count the lines before.
TEST(UnifiedDiff, KeyedLinesMeetByKeyAndCountFromTheirPlace) {
  const std::vector<KeyedLine> before = {{0, "a\n"}, {16, "b\n"}, {7264, "gap 1\n"}, {7356, "gap 2\n"}};
  const std::vector<KeyedLine> after = {{0, "a\n"}, {16, "B\n"}, {7356, "gap 2\n"}, {7448, "gap 3\n"}};
  EXPECT_EQ(keyedHunks(before, after, {100, 200, "the bytes"}),
            "@@ -101,4 +201,4 @@ the bytes\n a\n-b\n-gap 1\n+B\n gap 2\n+gap 3\n");
  EXPECT_EQ(keyedHunks(before, before, {100, 200, "the bytes"}), "");
  // Nothing on one side: the line before the hunk.
  EXPECT_EQ(keyedHunks({}, std::vector<KeyedLine>{{5, "x\n"}}, {7, 9, ""}), "@@ -7,0 +10 @@\n+x\n");
}

}  // namespace
