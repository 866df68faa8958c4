// What terminfo and the terminal's name say the screen can use. The names
// below are in the terminfo database every Debian system has (ncurses-base);
// an entry of the test's own is compiled with tic.
#include "console/terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using console::capabilitiesOf;
using console::TerminalCapabilities;

// Checks what capabilitiesOf derives from a terminal name and how isGnuScreen judges a name
// together with the STY and TMUX values. The expectations lean on the installed terminfo entries,
// except in the last test, which compiles two entries into a temporary folder and points TERMINFO
// there just for its lookups.
struct Case {
  // Null stands for an unset TERM and must give the same result as an empty or unknown name.
  const char* term;
  bool bce, addressing, linux;
};

TEST(TerminalCapabilities, FromTerminfoAndTheNameFamily) {
  const Case cases[] = {
      {"xterm-256color", true, true, false},
      {"screen", false, true, false},  // GNU screen's default: no bce
      {"vt100", false, true, false},
      {"dumb", false, false, false},
      {"linux", true, true, true},
      // The Linux console's variants by name, whether or not terminfo has them here.
      {"linux-16color", true, true, true},
      {"con80x25", true, true, true},
      // Unknown or unset: an ANSI terminal, as before.
      {"no-such-terminal", true, true, false},
      {nullptr, true, true, false},
      {"", true, true, false},
  };
  for (const Case& c : cases) {
    // A std::string may not be built from a null pointer, so the unset case gets a printable name
    // first.
    const std::string name = c.term == nullptr ? "(unset)" : c.term;
    const TerminalCapabilities found = capabilitiesOf(c.term);
    EXPECT_EQ(found.backgroundColourErase, c.bce) << name;
    EXPECT_EQ(found.cursorAddressing, c.addressing) << name;
    EXPECT_EQ(found.linuxConsole, c.linux) << name;
  }
}

TEST(TerminalCapabilities, KeypadModeAndTheAlternateCharactersFromTerminfo) {
  struct Entry {
    const char* term;
    std::string keypadOn, keypadOff, alternateOn, alternateOff, alternateEnable;
    bool hasSolidBlock;  // acsc pairs ACS_BLOCK ('0') with a character
  };
  // An empty string means that no sequence is expected. The unknown name yields empty strings
  // throughout, although the first test expects it to have colour erase and cursor addressing.
  for (const Entry& e : {Entry{"xterm-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b(0", "\x1b(B", "", false},
                         Entry{"st", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b(0", "\x1b(B", "\x1b)0", true},
                         Entry{"screen", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x0e", "\x0f", "\x1b(B\x1b)0", true},
                         Entry{"vt100", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x0e", "\x0f", "\x1b(B\x1b)0", false},
                         Entry{"linux", "", "", "\x0e", "\x0f", "\x1b)0", true},
                         Entry{"no-such-terminal", "", "", "", "", "", false}}) {
    const TerminalCapabilities found = capabilitiesOf(e.term);
    EXPECT_EQ(found.keypadOn, e.keypadOn) << e.term;
    EXPECT_EQ(found.keypadOff, e.keypadOff) << e.term;
    EXPECT_EQ(found.alternateOn, e.alternateOn) << e.term;
    EXPECT_EQ(found.alternateOff, e.alternateOff) << e.term;
    EXPECT_EQ(found.alternateEnable, e.alternateEnable) << e.term;
    bool block = false;
    // Steps by two because just the first character of each pair is a key: in "a0" the '0' is the
    // partner of 'a' and must not count. Writing i + 1 < size() also handles an empty string,
    // where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < found.alternateCharacters.size(); i += 2) block = block || found.alternateCharacters[i] == '0';
    EXPECT_EQ(block, e.hasSolidBlock) << e.term;
  }
}

TEST(TerminalCapabilities, GnuScreenByItsVariableOrItsEntryOutsideTmux) {
  struct Case {
    const char* term;
    const char* sty;
    const char* tmux;
    bool screen;
  };
  // STY marks GNU screen under any name, while a screen entry counts only without TMUX, since tmux
  // uses such names too. Empty values count as unset, as the last case shows.
  for (const Case& c : {Case{"screen", nullptr, nullptr, true}, Case{"screen.xterm-256color", nullptr, nullptr, true},
                        Case{"screen-256color", nullptr, "/tmp/tmux-1000/default,1,0", false},
                        Case{"xterm-256color", "1234.pts-0.host", nullptr, true},
                        Case{"tmux-256color", nullptr, "/tmp/tmux-1000/default,1,0", false},
                        Case{"xterm", nullptr, nullptr, false}, Case{nullptr, nullptr, nullptr, false},
                        Case{"screen", "", "", true}}) {
    EXPECT_EQ(console::isGnuScreen(c.term, c.sty, c.tmux), c.screen)
        << (c.term ? c.term : "(unset)") << " STY=" << (c.sty ? c.sty : "") << " TMUX=" << (c.tmux ? c.tmux : "");
  }
}

TEST(TerminalCapabilities, TheLinuxConsoleIsKnownByItsEntryUnderAnyName) {
  std::string folder = (std::filesystem::temp_directory_path() / "gravlin-terminfo-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own mutable
  // buffer.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string source = folder + "/entries.src";
  {
    std::ofstream entries(source);
    // use= copies the capabilities of the named entry. The first name begins with neither "linux"
    // nor "con", so the entry's contents have to identify the console; the second is the
    // counterexample.
    entries << "kiosk-console|a Linux console under another name,\n\tuse=linux,\n"
               "plain-ansi|no cursor sizes,\n\tuse=ansi,\n";
  }
  // -o puts the compiled entries in the temporary folder, leaving the user's own database alone.
  const std::string compile = "tic -x -o '" + folder + "' '" + source + "' 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  // ncurses looks in TERMINFO first, so it has to be set before both lookups and removed after
  // them, or later tests would search this folder too.
  setenv("TERMINFO", folder.c_str(), 1);
  const TerminalCapabilities console = capabilitiesOf("kiosk-console");
  const TerminalCapabilities ansi = capabilitiesOf("plain-ansi");
  unsetenv("TERMINFO");
  EXPECT_TRUE(console.linuxConsole);
  EXPECT_FALSE(ansi.linuxConsole);
  // An unknown name would give true here, so false also shows that the compiled entry was really
  // found.
  EXPECT_FALSE(ansi.backgroundColourErase);
  const std::string remove = "rm -rf '" + folder + "'";
  EXPECT_EQ(std::system(remove.c_str()), 0);
}

}  // namespace
