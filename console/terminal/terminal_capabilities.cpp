#include "console/terminal/terminal_capabilities.h"

#include <cstring>

#include <sys/mman.h>

#include "console/core/memory_reserve.h"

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

// The terminfo library reads through the null pointer of an allocation that
// fails. It is called only when there is room, with a generous margin, for
// what it allocates to read an entry; else the failure is the program's own,
// std::bad_alloc, which ends in the error stop.
constexpr std::size_t TERMINFO_ROOM = 256 * 1024;

void requireRoomForTerminfo() {
  // Mapped and unmapped again at once, so that nothing is touched and
  // nothing can optimise the check away.
  void* room = mmap(nullptr, TERMINFO_ROOM, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) memoryExhausted();
  munmap(room, TERMINFO_ROOM);
}

// What terminfo's entry for `term` tells, over the ANSI defaults; nothing
// when it has no entry.
void readTerminfo(const char* term, TerminalCapabilities& found) {
  requireRoomForTerminfo();
  int status = 0;
  // No descriptor: only the entry is read, the terminal is not touched.
  if (setupterm(term, -1, &status) != 0 || status != 1) return;
  found.backgroundColourErase = tigetflag("bce") > 0;
  found.cursorAddressing = stringCapability("cup") != nullptr;
  // Without the padding ("$<5>"): the editor's own writes are unpadded.
  const auto text = [](const char* name) {
    const char* value = stringCapability(name);
    std::string out = value == nullptr ? std::string() : std::string(value);
    for (std::size_t at = out.find("$<"); at != std::string::npos; at = out.find("$<", at)) {
      const std::size_t end = out.find('>', at);
      if (end == std::string::npos) break;
      out.erase(at, end + 1 - at);
    }
    return out;
  };
  found.keypadOn = text("smkx");
  found.keypadOff = text("rmkx");
  found.alternateCharacters = text("acsc");
  found.alternateOn = text("smacs");
  found.alternateOff = text("rmacs");
  found.alternateEnable = text("enacs");
  // The Linux console's entry shows the cursor with its own size sequence.
  if (const char* normal = stringCapability("cnorm"); normal != nullptr && std::strstr(normal, "\x1b[?0c") != nullptr) {
    found.linuxConsole = true;
  }
  del_curterm(cur_term);
}

}  // namespace

bool isLinuxConsoleName(std::string_view term) {
  if (term.substr(0, 5) == "linux") return true;
  return term.size() > 3 && term.substr(0, 3) == "con" && term[3] >= '0' && term[3] <= '9';
}

bool isGnuScreen(const char* term, const char* sty, const char* tmux) {
  if (sty != nullptr && *sty != '\0') return true;
  if (tmux != nullptr && *tmux != '\0') return false;
  return term != nullptr && std::string_view(term).substr(0, 6) == "screen";
}

TerminalCapabilities capabilitiesOf(const char* term) {
  TerminalCapabilities found;
  const std::string_view name = term == nullptr ? "" : term;
  if (name.empty()) return found;
  found.linuxConsole = isLinuxConsoleName(name);
  readTerminfo(term, found);
  return found;
}

}  // namespace console
