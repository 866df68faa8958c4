#include "tools/levels/form/control_escapes.h"

#include <cstdio>

namespace levels_tool {

namespace {

void appendOctal(std::string& out, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\%03o", static_cast<unsigned>(byte));
  out += text;
}

// The length of a well-formed UTF-8 sequence at s[i] that is not a C1
// control (U+0080 to U+009F), or 0.
std::size_t printableSequence(std::string_view s, std::size_t i) {
  const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (length == 0 || i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  if (lead == 0xC2 && byte(i + 1) < 0xA0) return 0;                      // C1 control
  if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;                      // overlong
  if (lead == 0xED && byte(i + 1) >= 0xA0) return 0;                     // surrogate
  if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;                      // overlong
  if (lead == 0xF4 && byte(i + 1) >= 0x90) return 0;                     // past U+10FFFF
  return length;
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = printableSequence(text, i);
      if (length == 0) {
        appendOctal(out, c);
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\v': out += "\\v"; continue;
      case '\f': out += "\\f"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      appendOctal(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace levels_tool
