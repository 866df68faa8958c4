/*
 * Decodes one UTF-8 sequence: the lead byte fixes how many continuation bytes must follow and
 * which range the second may take, then each adds its low six bits to the value.
 */
#include "console/text/utf8_sequence.h"

namespace console {

namespace {

bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

}  // namespace

Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {Utf8Sequence::Form::Whole, 1, lead};
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t value = 0;
  // 0xC0 and 0xC1 are left out because they could only spell ASCII in two bytes.
  if (inRange(lead, 0xC2, 0xDF)) {
    need = 1;
    value = lead & 0x1F;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (inRange(lead, 0xF0, 0xF4)) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {Utf8Sequence::Form::Broken, 1, 0};  // a stray continuation byte or an invalid lead
  }
  for (std::size_t i = 1; i <= need; ++i) {
    // Reached only while the bytes so far fitted, so i is the count of bytes present.
    if (at + i >= bytes.size()) return {Utf8Sequence::Form::Cut, i, 0};
    const auto c = static_cast<unsigned char>(bytes[at + i]);
    if (!inRange(c, low, high)) return {Utf8Sequence::Form::Broken, i, 0};
    // The narrowed range holds for the second byte alone.
    low = 0x80;
    high = 0xBF;
    // E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (c & 0x3F);
  }
  return {Utf8Sequence::Form::Whole, need + 1, value};
}

}  // namespace console
