// The program entry: answer --help and --version, or refuse any other
// argument, before the terminal is touched; without arguments set up the
// console on the real terminal, run the editor, turn its end into the
// process's exit status. The terminal is handed back on every way out of
// main: the normal end and the error stop (ProgramExit), a signal from
// outside (ProgramExit with 128 + signal), and any other exception.
// std::terminate, exit() and fatal signals are covered by the terminal
// device's own restore. Memory that runs out, at start too, ends in the
// error stop.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "console/core/console_instance.h"
#include "console/core/memory_reserve.h"
#include "console/core/program_end.h"
#include "console/core/program_exit.h"
#include "console/terminal/terminal_device.h"
#include "console/terminal/write_loop.h"
#include "console/text/fixed_texts.h"
#include "editor/editor.h"

namespace {

constexpr int EXIT_USAGE = 2;

constexpr const char* HELP =
    "Usage: gravlin-editor [--help | --version]\n"
    "\n"
    "A full-screen level editor for a colour text terminal of at least 80 x 25.\n"
    "It edits a 32 x 22 grid of cells and saves or loads it as a numbered level\n"
    "of the data file gravlin.bin in the current folder: the arrow keys move,\n"
    "space flips a cell, S saves, C loads, Escape ends. Without a terminal on\n"
    "standard input each byte of it is one key. See gravlin-editor(1).\n"
    "\n"
    "  -h, --help      this text\n"
    "  -V, --version   the version\n";

constexpr const char* USAGE = "usage: gravlin-editor [--help | --version]; the editor itself takes no arguments\n";

// What the command line asks for: nothing (run the editor), or an exit
// status after the answer or the usage line.
int answerCommandLine(int argc, char** argv) {
  static constexpr option OPTIONS[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  opterr = 0;  // one usage line of our own instead
  const int option = getopt_long(argc, argv, "+hV", OPTIONS, nullptr);
  if (option == 'h' && optind == argc) {
    std::fputs(HELP, stdout);
    return std::fflush(stdout) == 0 ? console::EXIT_NORMAL : 1;
  }
  if (option == 'V' && optind == argc) {
    std::fputs("gravlin-editor " GRAVLIN_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? console::EXIT_NORMAL : 1;
  }
  std::fputs(USAGE, stderr);
  return EXIT_USAGE;
}

// The error stop for memory with nothing set up and nothing to allocate
// (not even the room kept for it at start): the report's bytes go straight
// to standard output, or standard error when that fails.
int outOfMemoryUnaided(console::CallSite where = console::CallSite::current()) {
  std::array<char, 256> line{};
  std::size_t length = 0;
  const auto append = [&line, &length](std::string_view piece) {
    const std::size_t n = std::min(piece.size(), line.size() - length);
    std::copy_n(piece.data(), n, line.data() + length);
    length += n;
  };
  append("\n");
  console::reportPieces(console::OUT_OF_MEMORY, where, append);
  append("\n");
  const auto sent = [&line, length](int fd) {
    std::string_view bytes(line.data(), length);
    return console::writeBytes(fd, bytes) == console::WriteEnd::Done;
  };
  if (!sent(STDOUT_FILENO)) sent(STDERR_FILENO);
  return console::EXIT_FAILURE_STOP;
}

// The error stop for memory that could not be had, anywhere from the start
// on. What failed has been unwound and given its memory back. Without the
// terminal set up, the report goes out as text on standard output (or
// standard error), as with redirected streams.
int outOfMemory(bool terminalSetUp, bool standardOutputOpen) {
  try {
    if (!terminalSetUp) {
      console::TerminalSetup plain;
      plain.inputFd = STDIN_FILENO;
      plain.standardOutputFd = standardOutputOpen ? STDOUT_FILENO : -1;
      console::installDevice(std::make_unique<console::TerminalDevice>(plain));
    }
    errorStop(console::OUT_OF_MEMORY);
  } catch (const console::ProgramExit& exit) {
    return exit.status;
  } catch (const std::bad_alloc&) {
    return outOfMemoryUnaided();
  }
  return console::EXIT_FAILURE_STOP;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return answerCommandLine(argc, argv);
  if (!console::keepMemoryReserve()) return outOfMemoryUnaided();
  // A write past a file-size limit must come back as an error ("Disco
  // pieno"), not kill the program with the terminal still in raw mode.
  std::signal(SIGXFSZ, SIG_IGN);
  // A report into a closed pipe is a failed write, not a death that would
  // leave the keyboard terminal in raw mode.
  std::signal(SIGPIPE, SIG_IGN);
  int status = console::EXIT_NORMAL;
  std::string failure;  // a copy: the exception is gone after its handler
  bool terminalSetUp = false;
  // Known before the terminal device puts /dev/null in its place.
  const bool standardOutputOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
  try {
    auto terminal = console::TerminalDevice::forProcess();
    if (!terminal) return 1;  // a keyboard terminal that cannot show the screen: said on standard error
    console::installDevice(std::move(terminal));
    terminalSetUp = true;
    runEditor();
  } catch (const console::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    status = outOfMemory(terminalSetUp, standardOutputOpen);
  } catch (const std::exception& unexpected) {
    status = 1;
    failure = unexpected.what();
  } catch (...) {
    status = 1;
    failure = "unexpected failure";
  }
  // Only after the terminal is given back, so the message stays readable.
  console::handBack();
  if (!failure.empty()) std::fprintf(stderr, "gravlin-editor: %s\n", failure.c_str());
  return status;
}
