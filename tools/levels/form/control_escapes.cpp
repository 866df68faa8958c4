/*
 * Copies text byte by byte or sequence by sequence, replacing what a terminal could act on with
 * backslash escapes. Bytes from 0x80 up are judged as UTF-8 sequences, the rest by the switch and
 * then by range.
 */
#include "tools/levels/form/control_escapes.h"

#include <cstdio>

#include "console/text/utf8_sequence.h"

namespace levels_tool {

namespace {

void appendOctal(std::string& out, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\%03o", static_cast<unsigned>(byte));
  out += text;
}

// A UTF-8 sequence that is a C1 control (U+0080 to U+009F), which some
// terminals obey as they obey ESC.
bool c1Control(std::string_view s, std::size_t i) {
  // Reads s[i + 1], so the caller must first know that a whole sequence starts at i.
  return static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = console::utf8SequenceLength(text, i);
      if (length == 0 || c1Control(text, i)) {
        appendOctal(out, c);
        // One byte only, so the rest of a C1 control comes round by itself: C2 85 gives \302 and
        // then \205.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    // Each `continue` goes on with the loop over the text, past the octal test below.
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
