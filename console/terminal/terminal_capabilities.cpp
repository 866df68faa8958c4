#include "console/terminal/terminal_capabilities.h"

#include <cstring>

// terminfo's own header defines every capability name as a macro: it comes
// last and nothing below uses such a name.
#include <term.h>

namespace console {

namespace {

// A string capability, or nullptr when the entry lacks it.
const char* stringCapability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

bool isLinuxConsoleName(std::string_view term) {
  if (term.substr(0, 5) == "linux") return true;
  return term.size() > 3 && term.substr(0, 3) == "con" && term[3] >= '0' && term[3] <= '9';
}

TerminalCapabilities capabilitiesOf(const char* term) {
  TerminalCapabilities found;
  if (term == nullptr || *term == '\0') return found;
  found.linuxConsole = isLinuxConsoleName(term);
  int status = 0;
  // No descriptor: only the entry is read, the terminal is not touched.
  if (setupterm(term, -1, &status) != 0 || status != 1) return found;
  found.backgroundColourErase = tigetflag("bce") > 0;
  found.cursorAddressing = stringCapability("cup") != nullptr;
  // The Linux console's entry shows the cursor with its own size sequence.
  if (const char* normal = stringCapability("cnorm"); normal != nullptr && std::strstr(normal, "\x1b[?0c") != nullptr) {
    found.linuxConsole = true;
  }
  del_curterm(cur_term);
  return found;
}

}  // namespace console
