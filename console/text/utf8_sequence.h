#pragma once
// Well-formed UTF-8, the one rule for every reader of it: a lead byte
// 0xC2-0xF4 and its continuation bytes, no overlong form, no surrogate,
// nothing past U+10FFFF.
#include <cstddef>
#include <string_view>

namespace console {

struct Utf8Sequence {
  enum class Form {
    Whole,   // a character: `length` bytes, its code point in `value`
    Broken,  // no character: `length` bytes (at least 1) come before the byte that breaks it
    Cut,     // well formed so far, and the bytes end: `length` bytes are there
  };
  Form form = Form::Broken;
  std::size_t length = 1;
  char32_t value = 0;
};

// The sequence that starts at bytes[at] (at < bytes.size()); ASCII is a
// whole sequence of one byte.
Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t at);

// The bytes of the whole sequence at bytes[at], or 0 where none starts: a
// stray or cut-short byte, an overlong form, a surrogate or a code point
// past U+10FFFF.
inline std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) {
  const Utf8Sequence sequence = utf8SequenceAt(bytes, at);
  return sequence.form == Utf8Sequence::Form::Whole ? sequence.length : 0;
}

}  // namespace console
