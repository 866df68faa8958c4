// The terminal device on real descriptors: a pipe, an in-process pseudo-
// terminal, and child processes on a pseudo-terminal of their own that end
// normally, through the error stop, by SIGTERM and by a fatal signal. None of
// this needs the test to have a terminal: the pseudo-terminals are made here.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/core/console.h"
#include "console/core/console_instance.h"
#include "console/prompt/prompt.h"
#include "console/core/program_exit.h"
#include "console/text/screen.h"
#include "console/terminal/terminal_device.h"
#include "console/terminal/terminal_queries.h"
#include "run_to_end.h"
#include "terminal_bytes.h"
#include "vterm_screen.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using console::InputState;
using console::KeyRead;
using console::Renderer;
using console::Screen;
using console::TerminalDevice;
using console::TerminalSetup;

// Everything readable on fd within `timeout`, stopping early once `until`
// has appeared in `into`.
bool readUntil(int fd, std::string& into, std::string_view until, std::chrono::milliseconds timeout,
               std::size_t from = 0) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (!until.empty() && into.find(until, from) != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return until.empty();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return !until.empty() && into.find(until, from) != std::string::npos;
    }
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The restore when no prompt changed the cursor: attributes reset, the
// cursor shown; its shape is left alone.
constexpr std::string_view RESTORE = "\x1b[0m\x1b[?25h";
// xterm's keypad transmit mode, on from the start and off at the end.
const std::string KEYPAD_ON = "\x1b[?1h\x1b=";
const std::string KEYPAD_OFF = "\x1b[?1l\x1b>";

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (t.c_iflag & (IXON | ICRNL)) == 0;
}

termios settingsOf(int fd) {
  termios t{};
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  return t;
}

Screen screenWith(std::string_view text) {
  Screen screen;
  screen.setForeground(2);
  screen.setPosition(2, 3);
  screen.writeChars(text);
  return screen;
}

// ---------------------------------------------------------------------------
// On pipes: the renderer's bytes in one write, raw bytes one per key.

TEST(TerminalDevice, DrawsOnAPipeInOneWritePerFlush) {
  int out[2], in[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(in), 0);
  TerminalSetup setup;
  setup.inputFd = in[0];
  setup.outputFd = out[1];
  {
    TerminalDevice device(setup);
    const Screen screen = screenWith("hello");
    device.present(screen);
    EXPECT_EQ(device.writes(), 1u);
    device.present(screen);  // nothing changed: nothing written
    EXPECT_EQ(device.writes(), 1u);
    device.bell();
    std::string got;
    Renderer reference;
    const std::string expected = reference.render(screen) + "\a";
    readUntil(out[0], got, expected, 2s);
    EXPECT_EQ(got, expected);
    pollfd more{out[0], POLLIN, 0};
    EXPECT_EQ(poll(&more, 1, 0), 0) << "nothing written past the picture and the bell";

    // Redirected input: one byte per key, then the end.
    writeAll(in[1], std::string("a\x1b[A", 4));
    close(in[1]);
    std::string keys;
    for (int i = 0; i < 4; ++i) {
      KeyRead read = device.readKey();
      ASSERT_EQ(read.state, InputState::Key);
      keys += read.key;
    }
    EXPECT_EQ(keys, "a\x1b[A");
    EXPECT_EQ(device.readKey().state, InputState::End);
    EXPECT_EQ(device.readKey().state, InputState::End);
    EXPECT_FALSE(device.inputIsConsole());
  }
  close(out[0]);
  close(out[1]);
  close(in[0]);
}

TEST(TerminalDevice, NowhereToDrawStillRuns) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  close(in[1]);
  TerminalSetup setup;
  setup.inputFd = in[0];
  TerminalDevice device(setup);
  device.present(screenWith("x"));
  device.bell();
  device.handBack(screenWith("x"));
  EXPECT_EQ(device.writes(), 0u);
  EXPECT_EQ(device.readKey().state, InputState::End);
  close(in[0]);
}

// ---------------------------------------------------------------------------
// In-process pseudo-terminal (no signals taken over).

class PtyDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    before = settingsOf(slave);
    // The escape wait of the user running the tests is not the one tested.
    if (const char* setting = std::getenv("ESCDELAY")) userEscapeDelay = setting;
    unsetenv("ESCDELAY");
    openDevice();
  }
  void openDevice() {
    device.reset();
    TerminalSetup setup;
    setup.inputFd = slave;
    setup.inputIsTerminal = true;
    setup.outputFd = slave;
    setup.outputIsConsole = true;
    device.emplace(setup);
  }
  void TearDown() override {
    if (userEscapeDelay) {
      setenv("ESCDELAY", userEscapeDelay->c_str(), 1);
    } else {
      unsetenv("ESCDELAY");
    }
    device.reset();
    if (master >= 0) close(master);
    close(slave);
  }

  // Polls the device for a key, as the console's loop does, with a deadline.
  std::optional<std::string> nextKey(std::chrono::milliseconds timeout = 2s) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      KeyRead read = device->readKey();
      if (read.state == InputState::Key) return read.key;
      if (read.state != InputState::None) return std::nullopt;
      device->waitForKey();
    }
    return std::nullopt;
  }

  int master = -1;
  int slave = -1;
  termios before{};
  std::optional<TerminalDevice> device;
  std::optional<std::string> userEscapeDelay;
};

TEST_F(PtyDevice, RawModeWhileRunningRestoredAtHandBack) {
  EXPECT_TRUE(isRaw(settingsOf(slave)));
  EXPECT_FALSE(isRaw(before));
  device->present(screenWith("abc"));
  Screen end = screenWith("abc");
  end.setPosition(5, 1);
  device->handBack(end);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  std::string got;
  EXPECT_TRUE(readUntil(master, got, RESTORE, 2s));
  EXPECT_NE(got.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(got.find("\x1b[5H\x1b[0m"), std::string::npos);  // the cursor at the output position
  device->handBack(end);                                     // a second time does nothing
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

TEST_F(PtyDevice, DestructionRestoresToo) {
  device->present(screenWith("abc"));
  device.reset();
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

TEST_F(PtyDevice, KeysAreDecoded) {
  writeAll(master, "s\x1b[A\x03\r\x7f\xc3\xa9");
  EXPECT_EQ(nextKey(), "s");
  EXPECT_EQ(nextKey(), std::string("\0H", 2));
  EXPECT_EQ(nextKey(), "\x03");  // Ctrl+C is a key, not a signal
  EXPECT_EQ(nextKey(), "\r");    // Enter is 13
  EXPECT_EQ(nextKey(), "\x08");  // Backspace
  EXPECT_EQ(nextKey(), "\x82");  // e acute in code page 437
  EXPECT_EQ(device->readKey().state, InputState::None);
}

TEST_F(PtyDevice, SequencesNoKeySendsArriveAsNothing) {
  // More than the terminal driver and the decoder hold at once, so the
  // writer must wait for the device to read.
  const std::string bytes = "\x1b[" + std::string(5000, '5') + "A" + "\x1b]0;pwned\a" + "\x1b[M !!" +
                            "\x1bP1$r0 q\x1b\\" + "\x1b[" + std::string(4500, '4') + "s" + "x";
  std::thread writer([this, &bytes] { writeAll(master, bytes); });
  const auto first = nextKey(5s);
  writer.join();
  EXPECT_EQ(first, "x");
  EXPECT_EQ(device->readKey().state, InputState::None);
}

TEST_F(PtyDevice, LoneEscapeAfterItsTimeout) {
  writeAll(master, "\x1b");
  const auto start = Clock::now();
  EXPECT_EQ(nextKey(), "\x1b");
  EXPECT_GE(Clock::now() - start, 100ms) << "never before its timeout";
}

TEST_F(PtyDevice, EscapeWaitsAsLongAsEscdelaySays) {
  setenv("ESCDELAY", "400", 1);
  openDevice();
  writeAll(master, "\x1b");
  const auto start = Clock::now();
  EXPECT_EQ(nextKey(), "\x1b");
  EXPECT_GE(Clock::now() - start, 400ms) << "never before the wait ESCDELAY sets";
}

TEST_F(PtyDevice, DiscardTypeaheadThrowsKeysAway) {
  writeAll(master, "abc");
  // The pseudo-terminal hands the bytes on asynchronously; wait until all
  // three can be read.
  const auto deadline = Clock::now() + 5s;
  int waiting = 0;
  while (ioctl(slave, FIONREAD, &waiting) == 0 && waiting < 3 && Clock::now() < deadline) {
    pollfd p{slave, POLLIN, 0};
    poll(&p, 1, 10);
  }
  ASSERT_GE(waiting, 3);
  EXPECT_EQ(nextKey(), "a");  // "bc" are in the decoder or the driver now
  device->discardTypeahead();
  EXPECT_EQ(device->readKey().state, InputState::None);
}

TEST_F(PtyDevice, HangUpEndsWithoutSpinning) {
  close(master);
  master = -1;
  KeyRead read = device->readKey();
  EXPECT_EQ(read.state, InputState::HangUp);
  device->waitForKey();  // must not block: the test's time limit catches a hang
  EXPECT_EQ(device->readKey().state, InputState::HangUp);
  device->handBack(Screen{});
}

// ---------------------------------------------------------------------------
// A child process on a pseudo-terminal of its own, as the real program runs.

class PtyChild : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }

  // Runs `scenario` on the console over a TerminalDevice for the process's
  // own streams, which are the pseudo-terminal.
  void start(std::function<void()> scenario, std::function<void()> prepare = {}) {
    openTerminal();
    std::fflush(nullptr);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      leadSessionOnTerminal();
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (prepare) prepare();
      runOnConsole(scenario);
    }
  }

  // A key ends the scenario's wait: a normal end, the terminal as it was.
  void expectAKeyEndsItNormally() {
    writeAll(master, "x");
    auto status = waitExit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  }

  // A pseudo-terminal of `rows` x `columns`, its settings before anything
  // runs on it.
  void openTerminal() {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    resizeTo(rows, columns);
    before = settingsOf(slave);
  }

  // In the child: a session of its own whose controlling terminal, and
  // standard streams, the pseudo-terminal is.
  void leadSessionOnTerminal() {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_CTYPE", "STY", "TMUX"}) unsetenv(name);
  }

  // In the child: `scenario` on the console over a TerminalDevice for the
  // process's own streams, then the end with its status.
  [[noreturn]] static void runOnConsole(const std::function<void()>& scenario) {
    console::resetConsole();
    console::installDevice(TerminalDevice::forProcess());
    const int status = exitStatusOf(scenario).value_or(0);
    console::handBack();
    _exit(status);
  }

  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout = 5s) {
    return readUntil(master, output, text, timeout);
  }

  // The child's wait status, reading its output meanwhile.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = 5s, int flags = 0) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG | flags);
      if (done == pid) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) pid = -1;
        readUntil(master, output, "", 50ms);
        return status;
      }
      readUntil(master, output, "", 20ms);
    }
    return std::nullopt;
  }

  void resizeTo(int newRows, int newColumns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(newRows);
    size.ws_col = static_cast<unsigned short>(newColumns);
    ioctl(master, TIOCSWINSZ, &size);
  }

  int rows = 25;
  int columns = 80;
  int master = -1;
  int slave = -1;
  pid_t pid = -1;
  termios before{};
  std::string output;
};

void readyAndWait() {
  clearScreen();
  printText("READY");
  console::nextKey();
}

TEST_F(PtyChild, NormalEndRestoresTheTerminal) {
  start([] {
    readyAndWait();
    setColour(7);
    clearScreen();
    endProgram();
  });
  ASSERT_TRUE(waitForOutput("READY"));
  EXPECT_TRUE(isRaw(settingsOf(slave)));
  const std::size_t mark = output.size();
  expectAKeyEndsItNormally();
  EXPECT_NE(output.find("\x1b[?25l"), std::string::npos);
  // The blank screen reset, then erased in the terminal's own colours, the
  // cursor at the top-left: nothing erased in black first.
  EXPECT_EQ(output.substr(mark), std::string(RESTORE) + "\x1b[2J\x1b[H" + KEYPAD_OFF);
  EXPECT_FALSE(terminal_bytes::setsCursorStyle(output)) << "no prompt changed the cursor's shape";
}

TEST_F(PtyChild, ErrorStopRestoresTheTerminal) {
  start([] {
    clearScreen();
    printText("READY");
    errorStop("Disco pieno");
  });
  ASSERT_TRUE(waitForOutput("Premere un tasto per tornare al sistema"));
  EXPECT_TRUE(isRaw(settingsOf(slave)));
  // The stop pauses and throws away what was typed meanwhile: keep pressing.
  std::optional<int> status;
  for (int i = 0; i < 50 && !status; ++i) {
    writeAll(master, "x");
    status = waitExit(200ms);
  }
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), console::EXIT_FAILURE_STOP);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  EXPECT_NE(output.find("Disco pieno nel modulo GRAVLIN  all'indirizzo "), std::string::npos);
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos);
}

TEST_F(PtyChild, SigtermRestoresAndExits143) {
  start(readyAndWait);
  ASSERT_TRUE(waitForOutput("READY"));
  EXPECT_TRUE(isRaw(settingsOf(slave)));
  kill(pid, SIGTERM);
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  EXPECT_NE(output.rfind(RESTORE), std::string::npos);
}

TEST_F(PtyChild, SigintFromOutsideRestoresAndExits130) {
  start(readyAndWait);
  ASSERT_TRUE(waitForOutput("READY"));
  kill(pid, SIGINT);
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGINT);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

TEST_F(PtyChild, ASignalDuringTheWaitForLateAnswersEndsItWithoutSpinning) {
  // A terminal that never answers: the end waits for the answers until the
  // answer time is up. A SIGTERM in that wait ends the wait; the signal's
  // wake-up must not turn the rest of it into a busy loop.
  start([] {
    readyAndWait();
    printText("ENDING");
    console::flush();
  });
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, "x");
  ASSERT_TRUE(waitForOutput("ENDING"));
  kill(pid, SIGTERM);
  rusage used{};
  int status = 0;
  const auto deadline = Clock::now() + 5s;
  pid_t done = 0;
  while (done == 0 && Clock::now() < deadline) {
    done = wait4(pid, &status, WNOHANG, &used);
    if (done == 0) readUntil(master, output, "", 10ms);
  }
  ASSERT_EQ(done, pid);
  pid = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  const auto cpu = std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                   std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
  EXPECT_LT(cpu, std::chrono::milliseconds(console::TerminalQueries::ANSWER_TIME) / 5)
      << "the child's processor time: it spun through the wait";
}

// The answers to the start-up questions, as a terminal sends them, and what
// the program gives back for them.
struct AnswerCase {
  const char* name;
  std::string answers;
  std::string cursorBack;  // the DECSCUSR at the end
  bool altChanged;         // Alt switched to the Escape prefix, and back
  std::string colourBack = "";  // the cursor colour given back
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class PtyAnswers : public PtyChild, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PtyAnswers, DecideWhatIsGivenBackAndNeverBecomeKeys) {
  const AnswerCase& c = GetParam();
  start([] {
    clearScreen();
    printText("READY");
    const console::KeyRead first = console::nextKey();
    printText(first.key == "a" ? "GOT-A" : "OTHER");
    console::showTextCursor(console::CursorShape::Underline);  // as a prompt does
    console::nextKey();
    console::hideTextCursor();
    printText("END");
    console::flush();
    std::abort();  // the emergency restore
  });
  ASSERT_TRUE(waitForOutput("READY"));
  EXPECT_EQ(output.find(std::string(console::TerminalQueries::QUESTIONS) + KEYPAD_ON), 0u)
      << "asked first, keypad mode on, before the first frame";
  writeAll(master, c.answers + "a");
  ASSERT_TRUE(waitForOutput("GOT-A")) << "the key after the answers, and nothing of them";
  writeAll(master, "x");
  auto status = waitExit();
  const std::size_t end = output.find("END");
  ASSERT_NE(end, std::string::npos);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  EXPECT_EQ(output.find("OTHER"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?1036h") != std::string::npos, c.altChanged);
  std::string restore = "\x1b[0m" + c.cursorBack + c.colourBack + "\x1b[?25h";
  if (c.altChanged) restore += "\x1b[?1036l";
  restore += KEYPAD_OFF;
  EXPECT_EQ(output.substr(end + 3), "\x1b[?25l" + restore);  // the frame's last bytes, then the restore
}

const std::string DECRPSS_STEADY_BLOCK = "\x1bP1$r2 q\x1b\\";
const std::string DA1 = "\x1b[?64;1;2;6;22c";
// kitty 0.26's answers as it sends them, in one read: the blinking block
// that it reports while it has its own default shape.
const std::string KITTY_ANSWERS =
    "\x1bP1$r1 q\x1b\\\x1b[?1036;0$y\x1b]12;rgb:cccc/cccc/cccc\x1b\\\x1b[?62;c";

INSTANTIATE_TEST_SUITE_P(
    Terminals, PtyAnswers,
    ::testing::Values(AnswerCase{"xterm", DECRPSS_STEADY_BLOCK + "\x1b[?1036;2$y" + DA1, "\x1b[2 q", true},
                      // The colour as reported, with BEL or ST.
                      AnswerCase{"a cursor colour", "\x1b]12;rgb:ffff/8888/0000\x07" + DA1, "\x1b[0 q", false,
                                 "\x1b]12;rgb:ffff/8888/0000\x1b\\"},
                      AnswerCase{"a colour by name", "\x1b]12;orange\x1b\\" + DA1, "\x1b[0 q", false,
                                 "\x1b]12;orange\x1b\\"},
                      AnswerCase{"a colour after the attributes", DA1 + "\x1b]12;rgb:ffff/8888/0000\x07", "\x1b[0 q", false},
                      AnswerCase{"Alt already sends ESC", "\x1bP1$r6 q\x1b\\\x1b[?1036;1$y" + DA1, "\x1b[6 q", false},
                      AnswerCase{"no such mode", DECRPSS_STEADY_BLOCK + "\x1b[?1036;0$y" + DA1, "\x1b[2 q", false},
                      // A style reported after the attributes answers no question.
                      AnswerCase{"attributes first", DA1 + DECRPSS_STEADY_BLOCK, "\x1b[0 q", false},
                      AnswerCase{"no answer", "", "\x1b[0 q", false},
                      // Its default back, which it reports as it did at start.
                      AnswerCase{"kitty", KITTY_ANSWERS, "\x1b[0 q", false, "\x1b]12;rgb:cccc/cccc/cccc\x1b\\"}));

// The normal end where a prompt changed the cursor colour: the terminal's
// own reset, the colour asked again behind the attributes; the reset stands
// where the answer is the colour reported at start (as a colour, whatever
// its digits and its end), else that colour is set again.
struct ResetCase {
  const char* name;
  std::string afterReset;  // the answers to the questions after the reset
  bool setAgain;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class PtyColourReset : public PtyChild, public ::testing::WithParamInterface<ResetCase> {};

const std::string RESET_AND_ASK = "\x1b]112\x1b\\\x1b]12;?\x1b\\\x1b[c";
const std::string ORANGE_BACK = "\x1b]12;rgb:ffff/8888/0000\x1b\\";

// A prompt's cursor shown and hidden again, then the normal end.
void promptThenEnd() {
  clearScreen();
  printText("READY");
  console::nextKey();
  console::showTextCursor(console::CursorShape::Underline);
  printText("PROMPT");
  console::flush();
  console::nextKey();
  console::hideTextCursor();
  clearScreen();
}

TEST_P(PtyColourReset, DecidesWhetherTheColourIsSetAgain) {
  const ResetCase& c = GetParam();
  start(promptThenEnd);
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, "\x1b]12;rgb:ffff/8888/0000\x07" + DA1 + "a");
  ASSERT_TRUE(waitForOutput("PROMPT"));
  const std::size_t prompt = output.find("PROMPT");
  ASSERT_NE(output.find("\x1b]12;rgb:c0/c0/c0\x1b\\", prompt), std::string::npos) << "light grey at the prompt";
  writeAll(master, "x");
  ASSERT_TRUE(waitForOutput(RESET_AND_ASK));
  const std::size_t reset = output.find(RESET_AND_ASK);
  const auto asked = Clock::now();
  writeAll(master, c.afterReset);
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_LT(Clock::now() - asked, console::TerminalQueries::ANSWER_TIME + 500ms) << "a second at most";
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  const std::string after = output.substr(reset + RESET_AND_ASK.size());
  EXPECT_EQ(after.find(ORANGE_BACK) != std::string::npos, c.setAgain) << "the colour reported at start";
  EXPECT_EQ(after.find("\x1b]12;"), after.find(ORANGE_BACK)) << "no other colour";
  EXPECT_EQ(after.substr(after.size() - KEYPAD_OFF.size()), KEYPAD_OFF) << "the settings given back after it";
  EXPECT_EQ(output.find("\x1b]112"), reset) << "reset once";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PtyColourReset,
    ::testing::Values(ResetCase{"the same colour", "\x1b]12;rgb:ffff/8888/0000\x07" + DA1, false},
                      ResetCase{"the same colour in two digits, ended by ST", "\x1b]12;rgb:FF/88/00\x1b\\" + DA1, false},
                      ResetCase{"the same colour in one digit", "\x1b]12;rgb:f/8/0\x07" + DA1, false},
                      ResetCase{"another colour", "\x1b]12;rgb:0000/0000/0000\x07" + DA1, true},
                      ResetCase{"a colour close by", "\x1b]12;rgb:ffff/8888/0001\x07" + DA1, true},
                      ResetCase{"no colour after the reset", DA1, true},
                      ResetCase{"the colour after the attributes", DA1 + "\x1b]12;rgb:ffff/8888/0000\x07", true},
                      ResetCase{"no answer at all", "", true}));

TEST_F(PtyChild, ASignalCutsTheWaitAfterTheResetShortAndTheColourIsSetAgain) {
  start(promptThenEnd);
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, "\x1b]12;rgb:ffff/8888/0000\x07" + DA1 + "a");
  ASSERT_TRUE(waitForOutput("PROMPT"));
  writeAll(master, "x");
  ASSERT_TRUE(waitForOutput(RESET_AND_ASK));
  const auto sent = Clock::now();
  kill(pid, SIGTERM);
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status)) << "the end had begun: the signal only makes it go without waiting";
  EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(console::TerminalQueries::ANSWER_TIME) / 2);
  EXPECT_NE(output.find(ORANGE_BACK, output.find(RESET_AND_ASK)), std::string::npos);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

// Terminals that report no cursor colour, as they answer, whatever TERM
// and the environment call them: the colour is never touched, whatever
// COLORFGBG says, and the cell under the prompt's cursor shows in reverse,
// so that the cursor's place shows whatever colour the cursor is drawn in
// (black on a light theme). So also under GNU screen, where the colour is
// not asked.
struct OwnColourCase {
  const char* name;
  const char* term;
  std::vector<std::pair<const char*, const char*>> environment;
  std::string answers;
  std::string cursorBack;
  bool gnuScreen = false;  // only the attributes asked
};

void PrintTo(const OwnColourCase& c, std::ostream* os) { *os << c.name; }

class PtyOwnCursorColour : public PtyChild, public ::testing::WithParamInterface<OwnColourCase> {};

TEST_P(PtyOwnCursorColour, NeverChangedAndTheCellUnderThePromptCursorInReverse) {
  const OwnColourCase& c = GetParam();
  start(
      [] {
        clearScreen();
        setColour(7);
        printText("READY");
        console::nextKey();
        printText("Livello? 12");
        locate(1, 15);  // on the "1"
        console::showTextCursor(console::CursorShape::Underline);
        console::flush();
        console::nextKey();
        locate(1, 17);  // on the blank after the entry
        console::showTextCursor(console::CursorShape::Block);
        console::flush();
        console::nextKey();
        console::hideTextCursor();
        printText("END");
        console::flush();
        console::nextKey();
      },
      [&c] {
        setenv("TERM", c.term, 1);
        for (const auto& [name, value] : c.environment) setenv(name, value, 1);
      });
  vterm_model::Screen terminal;
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, c.answers + "a");
  ASSERT_TRUE(waitForOutput("12"));
  ASSERT_TRUE(waitForOutput("\x1b[?25h"));
  terminal.feed(output);
  EXPECT_EQ(terminal.cursor().column, 15);
  EXPECT_EQ(terminal.text(1, 15, 1), "1");
  EXPECT_EQ(terminal.cell(1, 15).background, 7) << "the entry's colour behind";
  EXPECT_EQ(terminal.cell(1, 15).foreground, 0);
  EXPECT_EQ(terminal.cell(1, 16).background, 0);
  std::size_t mark = output.size();
  writeAll(master, "b");
  ASSERT_TRUE(readUntil(master, output, "\x1b[1 q", 5s, mark));  // the frame's last bytes
  terminal.feed(output.substr(mark));
  EXPECT_EQ(terminal.cursor().column, 17);
  EXPECT_EQ(terminal.cell(1, 17).background, 7) << "a blank: the entry's colour behind";
  EXPECT_EQ(terminal.cell(1, 15).background, 0) << "the cell the cursor left as it was";
  EXPECT_EQ(terminal.cell(1, 15).foreground, 7);
  mark = output.size();
  writeAll(master, "c");
  ASSERT_TRUE(readUntil(master, output, "END", 5s, mark));
  terminal.feed(output.substr(mark));
  EXPECT_EQ(terminal.cell(1, 17).background, 0) << "no cursor, no mark";
  writeAll(master, "x");
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  const std::size_t asked = output.find("\x1b]12;?");
  EXPECT_EQ(asked == std::string::npos, c.gnuScreen) << "asked, but under GNU screen";
  EXPECT_EQ(output.find("\x1b]12;", asked == std::string::npos ? 0 : asked + 1), std::string::npos)
      << "the cursor colour never set";
  EXPECT_EQ(output.find("\x1b]112"), std::string::npos) << "nor reset";
  EXPECT_NE(output.find("\x1b[0m" + c.cursorBack + "\x1b[?25h", output.find("END")), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PtyOwnCursorColour,
    ::testing::Values(
        // urxvt 9.30 answers only the Alt mode and the attributes; it exports
        // COLORFGBG, black on white here.
        OwnColourCase{"urxvt", "rxvt-unicode-256color", {{"COLORFGBG", "0;default;15"}}, "\x1b[?1036;0$y\x1b[?1;2c",
                      "\x1b[0 q"},
        // mlterm 3.9 reports the style and the Alt mode, not the colour.
        OwnColourCase{"mlterm", "mlterm", {{"COLORFGBG", "default;default"}, {"MLTERM", "3.9.0"}},
                      "\x1bP1$r2 q\x1b\\\x1b[?1036;2$y\x1b[?63;1;2;3;4;6;7;15;18;22;29c", "\x1b[2 q"},
        OwnColourCase{"mlterm as xterm", "xterm-256color", {{"MLTERM", "3.9.0"}}, "\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
                      "\x1b[0 q"},
        // Its answers without MLTERM, as sudo's reset environment or ssh
        // leave it.
        OwnColourCase{"mlterm as xterm without MLTERM", "xterm-256color", {},
                      "\x1bP1$r2 q\x1b\\\x1b[?1036;2$y\x1b[?63;1;2;3;4;6;7;15;18;22;29c", "\x1b[2 q"},
        // tmux in urxvt: tmux answers the attributes, the colour it has not.
        OwnColourCase{"tmux in urxvt", "tmux-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}}, "\x1b[?1;2c",
                      "\x1b[0 q"},
        OwnColourCase{"tmux with a screen entry in urxvt", "screen-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}},
                      "\x1b[?1;2c", "\x1b[0 q"},
        // GNU screen: only the attributes asked, which it answers itself.
        OwnColourCase{"GNU screen", "screen", {{"STY", "4242.pts-1.host"}}, "\x1b[?1;2c", "\x1b[0 q", true},
        OwnColourCase{"GNU screen by its entry", "screen.rxvt", {}, "\x1b[?1;2c", "\x1b[0 q", true}));

// A terminal smaller than the screen at some time during the run: after the
// end one line says so on standard error, in the locale's characters; the
// screen during the run is as it is.
struct SmallCase {
  const char* name;
  int rows, columns;            // at start
  int laterRows, laterColumns;  // after a window change, 0: none
  const char* lang;
  std::string line;  // the line after the end, if any
};

void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

class PtySmallWindow : public PtyChild, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(PtySmallWindow, OneLineAfterTheEndSaysSo) {
  const SmallCase& c = GetParam();
  rows = c.rows;
  columns = c.columns;
  const char* lang = c.lang;
  start(readyAndWait, [lang] { setenv("LANG", lang, 1); });
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, DA1);  // the end waits for no answer
  if (c.laterRows != 0) {
    const std::size_t mark = output.size();
    resizeTo(c.laterRows, c.laterColumns);
    kill(pid, SIGWINCH);
    ASSERT_TRUE(readUntil(master, output, "READY", 5s, mark));
  }
  const std::size_t mark = output.size();
  expectAKeyEndsItNormally();
  const std::string after = output.substr(mark);
  const std::size_t restored = after.find(KEYPAD_OFF);
  ASSERT_NE(restored, std::string::npos);
  std::string line = c.line;
  if (!line.empty()) line = "gravlin-editor: the terminal was " + line + ", so part of its screen was not shown\r\n";
  EXPECT_EQ(after.substr(restored + KEYPAD_OFF.size()), line) << "after the terminal is given back, and nothing else";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PtySmallWindow,
    ::testing::Values(SmallCase{"fits", 25, 80, 0, 0, "C.UTF-8", ""}, SmallCase{"larger", 40, 120, 0, 0, "C.UTF-8", ""},
                      SmallCase{"narrower", 26, 76, 0, 0, "C.UTF-8",
                                "76 \xc3\x97 26; the editor needs 80 \xc3\x97 25"},
                      SmallCase{"lower", 24, 80, 0, 0, "C.UTF-8", "80 \xc3\x97 24; the editor needs 80 \xc3\x97 25"},
                      SmallCase{"later", 25, 80, 20, 70, "C.UTF-8", "70 \xc3\x97 20; the editor needs 80 \xc3\x97 25"},
                      SmallCase{"larger again", 20, 70, 30, 100, "C.UTF-8",
                                "70 \xc3\x97 20; the editor needs 80 \xc3\x97 25"},
                      SmallCase{"in ASCII", 26, 76, 0, 0, "C", "76 x 26; the editor needs 80 x 25"}));

TEST_F(PtyChild, CtrlCIsAKey) {
  start([] {
    clearScreen();
    printText("READY");
    const console::KeyRead read = console::nextKey();
    printText(read.key == "\x03" ? "GOT-CTRL-C" : "OTHER");
    console::flush();
  });
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, "\x03");
  EXPECT_TRUE(waitForOutput("GOT-CTRL-C"));
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

TEST_F(PtyChild, FatalSignalRestoresThenDies) {
  start([] {
    readyAndWait();
    std::abort();
  });
  ASSERT_TRUE(waitForOutput("READY"));
  EXPECT_TRUE(isRaw(settingsOf(slave)));
  writeAll(master, "x");
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGABRT);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  EXPECT_NE(output.rfind(RESTORE), std::string::npos);
}

TEST_F(PtyChild, TerminateRestores) {
  start([] {
    readyAndWait();
    std::terminate();
  });
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, "x");
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

// Any signal whose default action ends the process hands the terminal back
// first: one sent to end the program exits with 128 + signal, one that means
// a fault of the program dies of it, as its default action would.
struct EndingSignal {
  const char* name;
  int sig;
  bool dies;  // killed by the signal itself rather than exiting
};

// By name, so that a case's full name is the same on every build.
void PrintTo(const EndingSignal& c, std::ostream* out) { *out << c.name; }

class PtySignal : public PtyChild, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(PtySignal, RestoresTheTerminalFirst) {
  const EndingSignal& c = GetParam();
  start(readyAndWait);
  ASSERT_TRUE(waitForOutput("READY"));
  ASSERT_TRUE(isRaw(settingsOf(slave)));
  kill(pid, c.sig);
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  if (c.dies) {
    ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
    EXPECT_EQ(WTERMSIG(*status), c.sig);
  } else {
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 128 + c.sig);
  }
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    FromOutside, PtySignal,
    ::testing::Values(EndingSignal{"USR1", SIGUSR1, false}, EndingSignal{"USR2", SIGUSR2, false},
                      EndingSignal{"ALRM", SIGALRM, false}, EndingSignal{"VTALRM", SIGVTALRM, false},
                      EndingSignal{"PROF", SIGPROF, false}, EndingSignal{"HUP", SIGHUP, false},
                      EndingSignal{"QUIT", SIGQUIT, false}, EndingSignal{"RTMIN", SIGRTMIN, false},
                      EndingSignal{"ILL", SIGILL, true}, EndingSignal{"TRAP", SIGTRAP, true},
                      EndingSignal{"SYS", SIGSYS, true}, EndingSignal{"XCPU", SIGXCPU, true},
                      EndingSignal{"SEGV", SIGSEGV, true}),
    [](const ::testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

// Deeper than any stack while the limit says so, and not a tail call.
volatile bool keepRecursing = true;
int recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return (keepRecursing ? recurse(depth + 1) : 0) + frame[0];
}

TEST_F(PtyChild, AStackOverflowStillRestores) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports a stack overflow itself and ends the process";
#endif
  start([] {
    readyAndWait();
    rlimit small{1 << 20, 1 << 20};  // a small stack overflows at once
    setrlimit(RLIMIT_STACK, &small);
    recurse(0);
  });
  ASSERT_TRUE(waitForOutput("READY"));
  writeAll(master, "x");
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

// The child's wait status without reading its output, which would let a
// stalled write go on.
std::optional<int> waitWithoutReading(pid_t child, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    poll(nullptr, 0, 10);  // polling interval of the deadline loop
  }
  return std::nullopt;
}

// Whether a process is blocked in write(2) right now.
bool blockedInWrite(pid_t child) {
  std::ifstream file("/proc/" + std::to_string(child) + "/syscall");
  long number = -1;
  return (file >> number) && number == SYS_write;
}

// A terminal that stops reading (a stalled connection): every frame waits
// in write(2) until the terminal takes it. A signal ends the program all the
// same, within a second, also where the terminal was too small and the line
// that says so would go to that terminal too.
struct StalledCase {
  const char* name;
  int rows, columns;
};

void PrintTo(const StalledCase& c, std::ostream* os) { *os << c.name; }

class PtyStalled : public PtyChild, public ::testing::WithParamInterface<StalledCase> {};

TEST_P(PtyStalled, ASignalEndsTheProgramWhileItsOutputIsStalled) {
  rows = GetParam().rows;
  columns = GetParam().columns;
  start([] {
    for (int i = 0;; ++i) {
      clearScreen();
      for (int row = 1; row <= 25; ++row) {
        locate(row, 1);
        printText(std::string(80, static_cast<char>('a' + (i + row) % 26)));
      }
      console::flush();
    }
  });
  const auto deadline = Clock::now() + 5s;
  while (!blockedInWrite(pid) && Clock::now() < deadline) poll(nullptr, 0, 10);
  ASSERT_TRUE(blockedInWrite(pid)) << "the output never filled up";
  kill(pid, SIGTERM);
  const auto status = waitWithoutReading(pid, 1s);
  ASSERT_TRUE(status.has_value()) << "still waiting for the terminal";
  pid = -1;
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before)) << "the keyboard's settings come back first";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PtyStalled,
                         ::testing::Values(StalledCase{"fits", 25, 80}, StalledCase{"too small", 24, 80},
                                           StalledCase{"too narrow", 26, 76}));

TEST_F(PtyChild, HangUpInsideAPromptIsTheErrorStop) {
  // With SIGHUP ignored (nohup) the hang-up shows only as the end of the
  // keyboard's input; otherwise the signal ends the program with 129.
  start(
      [] {
        clearScreen();
        printText("READY");
        locate(1, 40);
        inputNumber("Livello [1-9]:");
      },
      [] { signal(SIGHUP, SIG_IGN); });
  ASSERT_TRUE(waitForOutput("Livello [1-9]:? "));
  writeAll(master, "12");
  ASSERT_TRUE(waitForOutput("12"));
  close(master);  // the terminal goes away with nothing saved
  master = -1;
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), console::EXIT_FAILURE_STOP);
}

TEST_F(PtyChild, RedirectedOutputDrawsOnTheControllingTerminal) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  for (int& fd : report) {
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    fd = high;
  }
  start(
      [] {
        clearScreen();
        printText("READY");
        errorStop("Disco pieno");  // standard output redirected: no key wait
      },
      [report] { dup2(report[1], STDOUT_FILENO); });
  close(report[1]);
  ASSERT_TRUE(waitForOutput("READY"));  // the screen is on /dev/tty, the pseudo-terminal
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), console::EXIT_FAILURE_STOP);
  std::string reported;
  readUntil(report[0], reported, "\n", 2s);
  readUntil(report[0], reported, "", 100ms);
  close(report[0]);
  EXPECT_EQ(reported.substr(0, 13), "\nDisco pieno ");
  EXPECT_EQ(reported.find('\x1b'), std::string::npos);
  EXPECT_EQ(output.find("Disco pieno"), std::string::npos);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

TEST_F(PtyChild, AReportThatStandardOutputWillNotTakeGoesToStandardError) {
  // Standard output a pipe whose reader has gone, standard error a pipe the
  // test reads; SIGPIPE ignored as the program's main ignores it.
  int gone[2], errors[2];
  ASSERT_EQ(pipe(gone), 0);
  ASSERT_EQ(pipe(errors), 0);
  for (int* pair : {gone, errors}) {
    for (int i = 0; i < 2; ++i) {
      const int high = fcntl(pair[i], F_DUPFD_CLOEXEC, 10);
      close(pair[i]);
      pair[i] = high;
    }
  }
  close(gone[0]);
  start(
      [] {
        clearScreen();
        printText("READY");
        errorStop("Disco pieno");
      },
      [gone, errors] {
        std::signal(SIGPIPE, SIG_IGN);
        dup2(gone[1], STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
      });
  close(gone[1]);
  close(errors[1]);
  ASSERT_TRUE(waitForOutput("READY"));
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status)) << "not killed by SIGPIPE";
  EXPECT_EQ(WEXITSTATUS(*status), console::EXIT_FAILURE_STOP);
  std::string reported;
  readUntil(errors[0], reported, "", 2s);
  close(errors[0]);
  const std::string start = "\nDisco pieno nel modulo GRAVLIN  all'indirizzo ";
  ASSERT_EQ(reported.size(), start.size() + 10) << reported;
  EXPECT_EQ(reported.substr(0, start.size()), start);
  EXPECT_EQ(reported[start.size() + 4], ':');
  EXPECT_EQ(reported.back(), '\n');
  EXPECT_EQ(output.find("Disco pieno"), std::string::npos) << "not on the screen either";
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}

TEST_F(PtyChild, WindowChangeRepaints) {
  start(readyAndWait);
  ASSERT_TRUE(waitForOutput("READY"));
  const std::size_t mark = output.size();
  winsize size{};
  size.ws_row = 10;
  size.ws_col = 40;
  ioctl(master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground group
  kill(pid, SIGWINCH);
  EXPECT_TRUE(readUntil(master, output, "READY", 5s, mark));
  EXPECT_NE(output.find("\x1b[2J", mark), std::string::npos);
  writeAll(master, "x");
  auto status = waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(sameSettings(settingsOf(slave), before));
}


// As a shell with job control starts its jobs: a runner such as timeout(1)
// may have left the terminal's stops ignored.
void defaultStops() {
  signal(SIGTTIN, SIG_DFL);
  signal(SIGTTOU, SIG_DFL);
}

// A stop from outside needs job control: the program runs as a job (its own
// process group, in the foreground) under a session leader that waits for
// it, so that its group is not orphaned and SIGTSTP really stops it.
class PtyJob : public PtyChild {
 protected:
  void startJob(std::function<void()> scenario) {
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    // Out of the way of the standard descriptors, which may be closed here
    // (CI runs without standard input) and are the terminal in the child.
    for (int& fd : pidPipe) {
      const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
      ASSERT_GE(high, 10);
      close(fd);
      fd = high;
    }
    start([scenario, pidPipe] {
      close(pidPipe[0]);
      int go[2];
      if (pipe(go) != 0) _exit(90);  // the standard descriptors are taken by now
      const pid_t job = fork();
      if (job == 0) {
        close(go[1]);
        setpgid(0, 0);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(91);  // wait until in the foreground
        scenario();
        return;  // the caller's handBack and _exit follow
      }
      setpgid(job, job);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, job);
      (void)!write(go[1], "g", 1);
      (void)!write(pidPipe[1], &job, sizeof job);
      int status = 0;
      while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }, defaultStops);
    close(pidPipe[1]);
    pollfd p{pidPipe[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    ASSERT_EQ(read(pidPipe[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
    close(pidPipe[0]);
  }

  // The job's state letter from /proc (R, S, T, ...).
  char jobState() {
    FILE* file = std::fopen(("/proc/" + std::to_string(job) + "/stat").c_str(), "r");
    if (file == nullptr) return '?';
    int ignored = 0;
    char name[256] = {};
    char state = '?';
    if (std::fscanf(file, "%d (%255[^)]) %c", &ignored, name, &state) != 3) state = '?';
    std::fclose(file);
    return state;
  }

  bool waitForState(char wanted, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (jobState() == wanted) return true;
      readUntil(master, output, "", 10ms);
    }
    return false;
  }

  pid_t job = -1;
};

// Each signal that stops a job, sent from outside.
class PtyStop : public PtyJob, public ::testing::WithParamInterface<int> {};

TEST_P(PtyStop, RestoresAndContinueRepaints) {
  startJob(readyAndWait);
  ASSERT_TRUE(waitForOutput("READY"));
  ASSERT_TRUE(isRaw(settingsOf(slave)));
  kill(job, GetParam());
  ASSERT_TRUE(waitForState('T')) << "the job did not stop";
  {
    const termios now = settingsOf(slave);
    EXPECT_TRUE(sameSettings(now, before)) << "settings while stopped: lflag " << std::hex << now.c_lflag << " vs "
                                           << before.c_lflag << " iflag " << now.c_iflag << " vs " << before.c_iflag;
  }
  readUntil(master, output, "", 50ms);
  EXPECT_NE(output.rfind(RESTORE), std::string::npos);
  const std::size_t mark = output.size();
  kill(job, SIGCONT);
  EXPECT_TRUE(readUntil(master, output, "READY", 5s, mark)) << "no repaint after SIGCONT";
  EXPECT_NE(output.find("\x1b[2J", mark), std::string::npos);
  const auto deadline = Clock::now() + 5s;
  while (!isRaw(settingsOf(slave)) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(isRaw(settingsOf(slave))) << "raw mode again after SIGCONT";
  expectAKeyEndsItNormally();
}

// A job started in the background may not take its terminal: it stops, as
// the kernel asks (SIGTTOU), instead of asking again and again, and takes
// the terminal once it is continued in the foreground.
TEST_F(PtyJob, StartedInTheBackgroundStopsUntilInTheForeground) {
  openTerminal();
  int report[2], resume[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(resume), 0);
  for (int& fd : {std::ref(report[0]), std::ref(report[1]), std::ref(resume[0]), std::ref(resume[1])}) {
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ASSERT_GE(high, 10);
    close(fd);
    fd = high;
  }
  std::fflush(nullptr);
  pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The session leader, in the foreground, with no device of its own.
    close(report[0]);
    close(resume[1]);
    leadSessionOnTerminal();
    signal(SIGTTOU, SIG_IGN);
    const pid_t background = fork();
    if (background == 0) {
      setpgid(0, 0);
      defaultStops();
      runOnConsole(readyAndWait);
    }
    setpgid(background, background);
    int status = 0;
    while (waitpid(background, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    const int stoppedBy = WIFSTOPPED(status) ? WSTOPSIG(status) : 0;
    (void)!write(report[1], &stoppedBy, sizeof stoppedBy);
    char go = 0;
    if (stoppedBy == 0 || read(resume[0], &go, 1) != 1) _exit(98);
    tcsetpgrp(0, background);
    kill(background, SIGCONT);
    while (waitpid(background, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
  }
  close(report[1]);
  close(resume[0]);
  pollfd p{report[0], POLLIN, 0};
  int stoppedBy = -1;
  ASSERT_EQ(poll(&p, 1, 5000), 1) << "the job neither stopped nor ended";
  ASSERT_EQ(read(report[0], &stoppedBy, sizeof stoppedBy), static_cast<ssize_t>(sizeof stoppedBy));
  close(report[0]);
  EXPECT_EQ(stoppedBy, SIGTTOU);
  EXPECT_TRUE(sameSettings(settingsOf(slave), before)) << "nothing changed from the background";
  EXPECT_EQ(output.find("READY"), std::string::npos) << "nothing drawn from the background";
  writeAll(resume[1], "g");  // to the foreground, and continued
  close(resume[1]);
  ASSERT_TRUE(waitForOutput("READY"));
  const auto deadline = Clock::now() + 5s;
  while (!isRaw(settingsOf(slave)) && Clock::now() < deadline) readUntil(master, output, "", 10ms);
  EXPECT_TRUE(isRaw(settingsOf(slave))) << "raw mode once in the foreground";
  expectAKeyEndsItNormally();
}

INSTANTIATE_TEST_SUITE_P(Stops, PtyStop, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
