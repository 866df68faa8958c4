#pragma once
// Key scripts for the in-memory device: the names of the extended keys, and
// one builder that types text character by character.
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

namespace keys {

// Character 0 followed by a PC scan code.
std::string extended(int scan);

inline const std::string UP = extended(72), DOWN = extended(80), LEFT = extended(75),
                         RIGHT = extended(77), HOME = extended(71), END = extended(79),
                         INS = extended(82), DEL = extended(83), CTRL_LEFT = extended(115),
                         CTRL_RIGHT = extended(116), CTRL_END = extended(117),
                         CTRL_HOME = extended(119), CTRL_PGDN = extended(118);
inline const std::string ESC = "\x1b", BACKSPACE = "\x08", TAB = "\t", ENTER = "\r";

}  // namespace keys

// The keys of a script: each part of several printable characters is typed
// one character at a time; anything else (one character, an extended key) is
// one key.
std::deque<std::string> keyScript(std::initializer_list<std::string_view> parts);
template <typename Parts>
std::deque<std::string> keyScript(const Parts& parts) {
  std::deque<std::string> script;
  for (std::string_view part : parts) {
    if (part.size() > 1 && part[0] != '\0') {
      for (char c : part) script.emplace_back(1, c);
    } else {
      script.emplace_back(part);
    }
  }
  return script;
}
