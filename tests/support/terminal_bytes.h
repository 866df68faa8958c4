#pragma once
// Checks on the bytes a program sent to a terminal.
#include <string_view>

namespace terminal_bytes {

// Any DECSCUSR ("ESC [ Ps SP q").
inline bool setsCursorStyle(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t p = at + 2;
    while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9') ++p;
    if (bytes.substr(p, 2) == " q") return true;
  }
  return false;
}

// Whether an erase (ED, EL, ECH) ran while a background colour was set by
// SGR: on a terminal without background-colour erase it leaves cells in the
// terminal's default background instead.
inline bool erasesInColour(std::string_view bytes) {
  bool coloured = false;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end >= bytes.size()) break;
    const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    const char final = bytes[end];
    if (!parameters.empty() && parameters[0] == '?') continue;
    if (final == 'm') {
      std::size_t start = 0;
      while (start <= parameters.size()) {
        std::size_t stop = parameters.find(';', start);
        if (stop == std::string_view::npos) stop = parameters.size();
        const std::string_view p = parameters.substr(start, stop - start);
        if (p.empty() || p == "0" || p == "49") coloured = false;
        if (p.size() == 2 && p[0] == '4' && p[1] >= '0' && p[1] <= '7') coloured = true;
        if (p.size() == 3 && p.substr(0, 2) == "10" && p[2] >= '0' && p[2] <= '7') coloured = true;
        start = stop + 1;
      }
    } else if ((final == 'J' || final == 'K' || final == 'X') && coloured) {
      return true;
    }
  }
  return false;
}

}  // namespace terminal_bytes
