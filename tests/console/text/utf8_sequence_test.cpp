// Well-formed UTF-8: what a sequence is, where it breaks, where it is cut.
#include "console/text/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Utf8Sequence;
using Form = Utf8Sequence::Form;

// Runs byte strings through utf8SequenceAt and compares form, length and value, with
// utf8SequenceLength checked on the same bytes. A sequence is whole, broken by a byte that cannot
// stand where it does, or cut because the bytes end while it is still valid so far. The table
// walks the lowest and highest value of the lengths and the nearest bytes outside them.
struct Case {
  const char* name;
  std::string bytes;  // the sequence starts at the first byte
  Form form;
  // For a broken or cut sequence this counts the bytes that were still valid: e2 96 followed by
  // "a" gives 2, so the "a" is not swallowed, and e0 9f gives 1, as 9f may not follow e0.
  std::size_t length;
  char32_t value;  // for a whole one
};

TEST(Utf8Sequence, FormLengthAndValue) {
  const Case cases[] = {
      {"ASCII", "a\xc3", Form::Whole, 1, U'a'},
      {"NUL", std::string(1, '\0'), Form::Whole, 1, 0},
      {"two bytes, lowest", "\xc2\x80", Form::Whole, 2, 0x80},
      {"two bytes, C1 CSI", "\xc2\x9b" "A", Form::Whole, 2, 0x9B},
      {"two bytes, highest", "\xdf\xbf", Form::Whole, 2, 0x7FF},
      {"three bytes, lowest", "\xe0\xa0\x80", Form::Whole, 3, 0x800},
      {"three bytes, full block", "\xe2\x96\x88", Form::Whole, 3, 0x2588},
      {"three bytes, below the surrogates", "\xed\x9f\xbf", Form::Whole, 3, 0xD7FF},
      {"three bytes, highest", "\xef\xbf\xbf", Form::Whole, 3, 0xFFFF},
      {"four bytes, lowest", "\xf0\x90\x80\x80", Form::Whole, 4, 0x10000},
      {"four bytes, highest", "\xf4\x8f\xbf\xbf", Form::Whole, 4, 0x10FFFF},
      {"stray continuation byte", "\x80", Form::Broken, 1, 0},
      {"overlong two-byte lead", "\xc1\xbf", Form::Broken, 1, 0},
      {"lead past U+10FFFF", "\xf5\x80\x80\x80", Form::Broken, 1, 0},
      {"invalid byte", "\xff", Form::Broken, 1, 0},
      {"overlong three bytes", "\xe0\x9f\xbf", Form::Broken, 1, 0},
      {"surrogate", "\xed\xa0\x80", Form::Broken, 1, 0},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", Form::Broken, 1, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", Form::Broken, 1, 0},
      {"ASCII in place of the second byte", "\xc3" "a", Form::Broken, 1, 0},
      {"ASCII in place of the third byte", "\xe2\x96" "a", Form::Broken, 2, 0},
      {"a lead in place of the fourth byte", "\xf0\x9f\x98\xc3\xa9", Form::Broken, 3, 0},
      {"cut after the lead", "\xc3", Form::Cut, 1, 0},
      {"cut after two of three", "\xe2\x96", Form::Cut, 2, 0},
      {"cut after three of four", "\xf0\x9f\x98", Form::Cut, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Sequence sequence = console::utf8SequenceAt(c.bytes, 0);
    EXPECT_EQ(sequence.form, c.form);
    EXPECT_EQ(sequence.length, c.length);
    // A whole sequence joins the payload bits of its bytes: e2 96 88 gives 2, 16 and 08 in
    // hexadecimal, thus 0x2000 + 0x580 + 0x8 = 0x2588.
    if (c.form == Form::Whole) {
      EXPECT_EQ(sequence.value, c.value);
    }
    // The length function does not tell broken from cut: both give 0, even where the sequence
    // above reports 1 to 3 bytes.
    EXPECT_EQ(console::utf8SequenceLength(c.bytes, 0), c.form == Form::Whole ? c.length : 0);
  }
}

TEST(Utf8Sequence, ReadFromAnyPlaceInTheBytes) {
  // The sequences start at offsets 0, 1, 3 and 6, the last being a stray continuation byte. Offset
  // 2 lies inside the two-byte one, and reading there does not step back to its lead.
  const std::string text = "a\xc3\xa9\xe2\x96\x88\x80";
  EXPECT_EQ(console::utf8SequenceLength(text, 1), 2u);
  EXPECT_EQ(console::utf8SequenceAt(text, 3).value, 0x2588u);
  EXPECT_EQ(console::utf8SequenceLength(text, 2), 0u) << "a continuation byte starts nothing";
  EXPECT_EQ(console::utf8SequenceAt(text, 6).form, Form::Broken);
}

}  // namespace
