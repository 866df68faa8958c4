// Runs the editor in a pseudo-terminal on a fixed key script and prints what
// it costs: bytes on the terminal's side for each kind of key, idle CPU, time
// to the first frame, memory (its own after the first frame, beside an
// ncurses program's that draws the same screen, and the peak), and the time
// of a save and a load. Given gravlin-levels too, times its list, export and
// render of a full data file, the render beside a plain Pillow script
// (bench/pillow_sheet.py).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int master = -1;
};

// What the terminal received since the last call, read until the program has
// been quiet for `quiet` (or `limit` has passed). `last` is when the last byte came.
std::string drain(int master, std::chrono::milliseconds quiet, std::chrono::milliseconds limit = std::chrono::seconds(5),
                  Clock::time_point* last = nullptr) {
  std::string got;
  const auto end = Clock::now() + limit;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(quiet.count(), left)));
    if (ready <= 0) break;
    char buffer[65536];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (last) *last = Clock::now();
  }
  return got;
}

// Reads until `needle` has arrived; returns everything read.
std::string readUntil(int master, const std::string& needle, std::chrono::milliseconds limit) {
  std::string got;
  const auto end = Clock::now() + limit;
  while (got.find(needle) == std::string::npos && Clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void send(int master, const std::string& bytes) {
  if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
}

long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = content.rfind(')');
  std::istringstream rest(content.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// The number after `key` on its line of a /proc file of the process, or -1.
long procFigure(pid_t pid, const char* file, std::string_view key) {
  std::ifstream figures("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(figures, line))
    if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
  return -1;
}

long peakResidentKiB(pid_t pid) { return procFigure(pid, "status", "VmHWM:"); }

// The process's own memory: its anonymous pages (heap, stack, written data),
// which leave out the shared libraries' code and read-only data that the
// resident figure counts.
long anonymousKiB(pid_t pid) { return procFigure(pid, "smaps_rollup", "Anonymous:"); }

// Sends Enter and measures until the program has gone quiet again: the bytes
// it sent and the time to the last of them.
Clock::duration timedEnter(int master, std::chrono::milliseconds quiet, std::size_t& bytes) {
  const auto start = Clock::now();
  auto end = start;
  send(master, "\r");
  bytes = drain(master, quiet, std::chrono::seconds(5), &end).size();
  return end - start;
}

Child start(const char* program, const std::string& folder, const char* term = "xterm-256color") {
  Child child;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  child.pid = ::forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(126);
    ::setenv("TERM", term, 1);
    // The figures are for a UTF-8 locale.
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// The best of three runs of a program with its output kept in `out`, and
// the most memory any of them held; a status but `status` is told.
struct Measured {
  Clock::duration best = Clock::duration::max();
  long peakKiB = 0;
};

Measured measuredRun(const std::string& program, const std::vector<std::string>& args, const std::string& out,
                     int expected = 0, const std::string& preload = "") {
  Measured measured;
  for (int run = 0; run < 3; ++run) {
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!preload.empty()) ::setenv("LD_PRELOAD", preload.c_str(), 1);
      const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected) std::fprintf(stderr, "%s failed: %d\n", program.c_str(), status);
    measured.best = std::min(measured.best, Clock::now() - started);
    measured.peakKiB = std::max(measured.peakKiB, usage.ru_maxrss);
  }
  return measured;
}

// The best of three runs of a program with its output thrown away.
Clock::duration timedRun(const std::string& program, const std::vector<std::string>& args, int expected = 0) {
  return measuredRun(program, args, "/dev/null", expected).best;
}

// "2.4x": how many times as long.
std::string timesAsLong(Clock::duration of, Clock::duration to) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", std::chrono::duration<double>(of) / std::chrono::duration<double>(to));
  return text;
}

// A program beside this one.
std::string besideThis(const char* self, const char* name) {
  std::string path = self;
  const std::size_t slash = path.rfind('/');
  path = slash == std::string::npos ? std::string(name) : path.substr(0, slash + 1) + name;
  return path[0] == '/' ? path : std::string(::getcwd(nullptr, 0)) + "/" + path;
}

long long fileBytes(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// The Python that Debian's python3-pil belongs to, when Pillow is there.
bool pillowThere() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

// Whether a figure is over its budget: "<= 32", "< 1000 ms", "0 ms" (none
// at all), "<= 3.0x"; the units are the figure's own. A figure not measured
// ("-") or without a budget is over none.
bool overBudget(const std::string& value, const std::string& budget) {
  const bool strict = budget.rfind("< ", 0) == 0;
  const std::size_t number = budget.find_first_of("0123456789");
  if (number == std::string::npos) return false;
  char* end = nullptr;
  const double measured = std::strtod(value.c_str(), &end);
  if (end == value.c_str()) return false;
  const double limit = std::strtod(budget.c_str() + number, nullptr);
  return strict ? measured >= limit : measured > limit;
}

// A figure beside its budget, marked when over it.
void row(const char* figure, const std::string& value, const char* budget) {
  std::printf("| %-44s | %12s | %-12s | %-11s |\n", figure, value.c_str(), budget,
              overBudget(value, budget) ? "over budget" : "");
}

struct Memory {
  long anonymous = -1;  // after the first frame
  long peak = -1;
};

// The ncurses program's memory once its screen is drawn.
Memory ncursesMemory(const char* program, const std::string& folder) {
  Memory memory;
  Child child = start(program, folder);
  if (child.pid < 0) return memory;
  readUntil(child.master, "<ESC>=esci", std::chrono::seconds(10));
  drain(child.master, std::chrono::milliseconds(200));
  memory.anonymous = anonymousKiB(child.pid);
  memory.peak = peakResidentKiB(child.pid);
  send(child.master, "q");
  drain(child.master, std::chrono::milliseconds(150));
  ::kill(child.pid, SIGTERM);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return memory;
}

std::string kib(long value) { return value < 0 ? std::string("-") : std::to_string(value) + " KiB"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/gravlin-editor [path/to/gravlin-levels [path/to/ncurses-screen]]\n",
                 argv[0]);
    return 2;
  }
  char folderTemplate[] = "/tmp/gravlin-bench-XXXXXX";
  const std::string folder = ::mkdtemp(folderTemplate);
  const std::string program = argv[1][0] == '/' ? argv[1] : std::string(::getcwd(nullptr, 0)) + "/" + argv[1];

  const auto started = Clock::now();
  Child child = start(program.c_str(), folder);
  if (child.pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  const std::string firstFrame = readUntil(child.master, "<ESC>=esci", std::chrono::seconds(10));
  const auto firstFrameTime = Clock::now() - started;
  const std::string rest = drain(child.master, std::chrono::milliseconds(200));
  const long anonymous = anonymousKiB(child.pid);
  // The questions to the terminal come before the frame, which starts by
  // hiding the cursor.
  const std::size_t questionBytes = std::min(firstFrame.find("\x1b[?25l"), firstFrame.size());
  const std::size_t firstBytes = firstFrame.size() + rest.size() - questionBytes;

  const auto quiet = std::chrono::milliseconds(150);
  send(child.master, "\x1b[C");  // the first key also lights the cursor cell
  drain(child.master, quiet);
  send(child.master, "\x1b[B");
  const std::size_t arrowBytes = drain(child.master, quiet).size();
  send(child.master, " ");
  const std::size_t flipBytes = drain(child.master, quiet).size();
  send(child.master, "x");
  const std::size_t idleKeyBytes = drain(child.master, quiet).size();

  const long before = cpuTicks(child.pid);
  drain(child.master, std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
  const long idleTicks = cpuTicks(child.pid) - before;

  // A save: the prompts, then from the last Enter on the file work, the bell
  // and the redraw (which sends only what the prompts changed).
  send(child.master, "S");
  readUntil(child.master, "Livello [1-9]:", std::chrono::seconds(5));
  drain(child.master, quiet);
  send(child.master, "1\r");
  readUntil(child.master, "altro]", std::chrono::seconds(5));
  drain(child.master, quiet);
  send(child.master, "3");
  drain(child.master, quiet);
  std::size_t redrawBytes = 0;
  const auto saveTime = timedEnter(child.master, quiet, redrawBytes);

  // A load: from its Enter to the status lines.
  send(child.master, "C");
  readUntil(child.master, "Leggi livello [1-9]:", std::chrono::seconds(5));
  drain(child.master, quiet);
  send(child.master, "1");
  drain(child.master, quiet);
  std::size_t loadBytes = 0;
  const auto loadTime = timedEnter(child.master, quiet, loadBytes);

  const long peak = peakResidentKiB(child.pid);
  send(child.master, "\x1b");
  drain(child.master, quiet);
  int status = 0;
  ::kill(child.pid, SIGTERM);  // in case Escape did not end it
  ::waitpid(child.pid, &status, 0);

  // The first frame on a terminal without background-colour erase, which
  // paints every blank.
  Child screen = start(program.c_str(), folder, "screen");
  const std::string noBceFrame = readUntil(screen.master, "<ESC>=esci", std::chrono::seconds(10)) +
                                 drain(screen.master, std::chrono::milliseconds(200));
  const std::size_t noBceBytes = noBceFrame.size() - std::min(noBceFrame.find("\x1b[?25l"), noBceFrame.size());
  send(screen.master, "\x1b");
  drain(screen.master, quiet);
  ::kill(screen.pid, SIGTERM);
  ::waitpid(screen.pid, &status, 0);

  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  auto ms = [](auto d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f ms", std::chrono::duration<double, std::milli>(d).count());
    return std::string(buffer);
  };
  std::printf("| %-44s | %12s | %-12s | %-11s |\n", "figure", "measured", "budget", "status");
  std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(14, '-').c_str(),
              std::string(14, '-').c_str(), std::string(13, '-').c_str());
  row("bytes of the questions to the terminal", std::to_string(questionBytes), "");
  row("bytes sent for the first full frame", std::to_string(firstBytes), "<= 1280");
  row("the same without background-colour erase", std::to_string(noBceBytes), "");
  row("bytes sent for an arrow move", std::to_string(arrowBytes), "<= 32");
  row("bytes sent for a flip", std::to_string(flipBytes), "<= 16");
  row("bytes sent for a key that changes nothing", std::to_string(idleKeyBytes), "0");
  row("bytes sent for the redraw after a save", std::to_string(redrawBytes), "<= 600");
  row("CPU used while idle for 2 s", std::to_string(idleTicks * 1000 / ticksPerSecond) + " ms", "0 ms");
  row("start to first complete frame", ms(firstFrameTime), "<= 5 ms");
  const std::string ncursesProgram =
      argc < 4 ? std::string() : argv[3][0] == '/' ? argv[3] : std::string(::getcwd(nullptr, 0)) + "/" + argv[3];
  const Memory ncurses = argc >= 4 ? ncursesMemory(ncursesProgram.c_str(), folder) : Memory{};
  char ratio[32] = "-";
  if (ncurses.anonymous > 0) std::snprintf(ratio, sizeof ratio, "%.2f", double(anonymous) / double(ncurses.anonymous));
  row("own memory after the first frame (Anonymous)", kib(anonymous), "");
  row("the same, ncurses drawing the same screen", kib(ncurses.anonymous), "");
  row("the editor's over the ncurses program's", ratio, "<= 0.9");
  row("peak resident memory", kib(peak), "<= 4096 KiB");
  row("the same, ncurses drawing the same screen", kib(ncurses.peak), "");
  row("a save (Enter to the end of the redraw)", ms(saveTime), "");
  row("a load (Enter to the status lines)", ms(loadTime), "");
  if (argc >= 3) {
    // A data file that holds every level up to 99999, each record different.
    const std::string full = folder + "/full.bin";
    {
      std::ofstream out(full, std::ios::binary);
      std::string bytes(92 * 99999 + 7083 + 89, '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string levels = argv[2][0] == '/' ? argv[2] : std::string(::getcwd(nullptr, 0)) + "/" + argv[2];
    row("list of all 99999 levels of a full file", ms(timedRun(levels, {"--file", full, "list"})), "< 1000 ms");
    row("the same as JSON", ms(timedRun(levels, {"--file", full, "list", "--format=json"})), "< 1000 ms");
    row("export of all 99999 levels", ms(timedRun(levels, {"--file", full, "export", "1..99999"})), "");
    // The whole file as one document, imported back, checked, and the same
    // bytes written by the least program that can.
    const std::string document = folder + "/all.txt";
    measuredRun(levels, {"--file", full, "export", "1..99999"}, document);
    const Measured imported = measuredRun(levels, {"--file", full, "import", "-q", document}, "/dev/null");
    const Measured checked = measuredRun(levels, {"--file", full, "import", "--check", document}, "/dev/null");
    const Measured plainImport = measuredRun(besideThis(argv[0], "plain-import"), {document, full}, "/dev/null");
    row("import of that document", ms(imported.best), "");
    row("import --check of it", ms(checked.best), "<= 300 ms");
    row("peak memory of the check", std::to_string(checked.peakKiB) + " KiB", "<= 32768 KiB");
    row("a plain program writing the same bytes", ms(plainImport.best), "");
    row("time: import / plain program", timesAsLong(imported.best, plainImport.best), "<= 3.0x");
    row("time: import --check / plain program", timesAsLong(checked.best, plainImport.best), "");
    // The same import without its journal and syncs (a preloaded library
    // drops them), side by side on the same file system.
    const Measured unjournalled = measuredRun(levels, {"--file", full, "import", "-q", document}, "/dev/null", 0,
                                              besideThis(argv[0], "without-journal.so"));
    row("the same import without journal and syncs", ms(unjournalled.best), "");
    row("time: import / without journal and syncs", timesAsLong(imported.best, unjournalled.best), "<= 1.5x");

    // diff of two full files, and of the document against the file: the
    // memory they take does not grow with them.
    const std::string copy = folder + "/copy.bin";
    {
      std::ifstream in(full, std::ios::binary);
      std::ofstream out(copy, std::ios::binary);
      out << in.rdbuf();
    }
    const Measured files = measuredRun(levels, {"diff", full, copy}, "/dev/null");
    const Measured againstText = measuredRun(levels, {"diff", document, copy}, "/dev/null");
    row("diff of two full files", ms(files.best), "");
    row("its peak memory", std::to_string(files.peakKiB) + " KiB", "<= 32768 KiB");
    row("diff of the document and the file", ms(againstText.best), "");
    row("its peak memory", std::to_string(againstText.peakKiB) + " KiB", "<= 32768 KiB");

    // Time that grows with a text's length only: one long comment line, and
    // many comment lines inside a block, each at two lengths.
    auto text = [&folder](const std::string& name, const std::string& head, const std::string& piece,
                          std::size_t count, const std::string& tail) {
      const std::string path = folder + "/" + name;
      std::ofstream out(path, std::ios::binary);
      out << head;
      for (std::size_t i = 0; i < count; ++i) out << piece;
      out << tail;
      return path;
    };
    const std::string block = "level 1\nflag &h3\n" + std::string(32, '.') + "\n";
    const std::string rest = [] {
      std::string rows;
      for (int y = 1; y < 22; ++y) rows += std::string(32, '#') + "\n";
      return rows;
    }();
    const std::string lineShort = text("line-32.txt", "# ", std::string(1 << 20, 'x'), 32, "\n" + block + rest);
    const std::string lineLong = text("line-96.txt", "# ", std::string(1 << 20, 'x'), 96, "\n" + block + rest);
    const std::string manyShort = text("comments-4m.txt", block, "#\n", 4u << 20, rest);
    const std::string manyLong = text("comments-12m.txt", block, "#\n", 12u << 20, rest);
    const Measured line32 = measuredRun(levels, {"--file", full, "import", "--check", lineShort}, "/dev/null");
    const Measured line96 = measuredRun(levels, {"--file", full, "import", "--check", lineLong}, "/dev/null");
    const Measured many4 = measuredRun(levels, {"--file", full, "import", "--check", manyShort}, "/dev/null");
    const Measured many12 = measuredRun(levels, {"--file", full, "import", "--check", manyLong}, "/dev/null");
    row("import --check, a comment line of 32 MiB", ms(line32.best), "");
    row("the same, 96 MiB", ms(line96.best), "");
    row("time: 96 MiB / 32 MiB", timesAsLong(line96.best, line32.best), "~3x");
    row("import --check, 4 Mi comments in a block", ms(many4.best), "");
    row("the same, 12 Mi lines", ms(many12.best), "");
    row("time: 12 Mi / 4 Mi lines", timesAsLong(many12.best, many4.best), "~3x");
    row("peak memory of the 12 Mi lines", std::to_string(many12.peakKiB) + " KiB", "<= 32768 KiB");

    // Three full files, 1000 levels changed on each side, merged level by
    // level into ours, beside a short plain Python program doing the same
    // comparison. The result merged again is the same, so each run does
    // the same work.
    const std::string ours = folder + "/ours.bin", theirs = folder + "/theirs.bin", plainOurs = folder + "/plain.bin";
    {
      std::ifstream in(full, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string mine = bytes, other = bytes;
      for (int level = 1; level <= 99999; level += 100) mine[static_cast<std::size_t>(92 * level + 7083 + 5)] ^= 0x11;
      for (int level = 50; level <= 99999; level += 100) other[static_cast<std::size_t>(92 * level + 7083 + 9)] ^= 0x22;
      std::ofstream(ours, std::ios::binary) << mine;
      std::ofstream(plainOurs, std::ios::binary) << mine;
      std::ofstream(theirs, std::ios::binary) << other;
    }
    const Measured merged = measuredRun(levels, {"merge", "-q", full, ours, theirs}, "/dev/null");
    row("merge of three full files (1000 levels a side)", ms(merged.best), "");
    row("peak memory of the merge", std::to_string(merged.peakKiB) + " KiB", "<= 32768 KiB");
    const Measured plainMerge = measuredRun("/usr/bin/python3", {PLAIN_MERGE, full, plainOurs, theirs}, "/dev/null");
    row("a plain Python program, the same comparison", ms(plainMerge.best), "");
    // The merge writes its result whole and syncs it, and the folder, as every
    // file replaced whole; the plain program does not: the same merge with
    // every sync a no-op beside it too.
    const Measured unsynced = measuredRun(levels, {"merge", "-q", full, ours, theirs}, "/dev/null", 0,
                                          besideThis(argv[0], "without-journal.so"));
    row("the same merge without its syncs", ms(unsynced.best), "");
    row("time: merge / plain program", timesAsLong(merged.best, plainMerge.best), "<= 0.5x");
    row("time: merge without syncs / plain program", timesAsLong(unsynced.best, plainMerge.best), "");

    // A sheet of 2000 levels at the default scale, beside a short Pillow
    // script that draws the same tiles without labels.
    const std::string sheet = folder + "/sheet.png";
    const std::string bare = folder + "/bare.png";
    const std::string plain = folder + "/plain.png";
    const auto render = timedRun(levels, {"--file", full, "render", "1..2000", "-o", sheet});
    const auto renderBare = timedRun(levels, {"--file", full, "render", "1..2000", "--no-labels", "-o", bare});
    auto kib = [](long long bytes) { return std::to_string((bytes + 512) / 1024) + " KiB"; };
    row("render 1..2000 (labelled sheet)", ms(render), "");
    row("its PNG", kib(fileBytes(sheet)), "");
    row("render 1..2000 --no-labels", ms(renderBare), "");
    row("its PNG", kib(fileBytes(bare)), "");
    if (pillowThere()) {
      const auto pillow = timedRun("/usr/bin/python3", {PILLOW_SHEET, full, "1", "2000", plain});
      auto ratio = [](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
        return std::string(buffer);
      };
      const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
      row("Pillow script, the same tiles without labels", ms(pillow), "");
      row("its PNG", kib(fileBytes(plain)), "");
      row("time: render / Pillow", ratio(seconds(render) / seconds(pillow)), "< 1");
      row("time: render --no-labels / Pillow", ratio(seconds(renderBare) / seconds(pillow)), "< 1");
      row("size: render --no-labels / Pillow", ratio(static_cast<double>(fileBytes(bare)) /
                                                    static_cast<double>(fileBytes(plain))), "<= 1");
      row("size: render / Pillow (labels and all)", ratio(static_cast<double>(fileBytes(sheet)) /
                                                         static_cast<double>(fileBytes(plain))), "");
    } else {
      row("Pillow script: python3-pil not installed", "-", "");
    }

    // The picture of a change of 2000 levels of the full file (each of
    // levels 1 to 2000 with cells set and cleared): two tiles each, as many
    // as a sheet of 4000 levels.
    const std::string changed = folder + "/changed.bin";
    {
      std::ifstream in(full, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (int level = 1; level <= 2000; ++level) bytes[static_cast<std::size_t>(92 * level + 7083 + 1 + level % 88)] ^= 0x5A;
      std::ofstream out(changed, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The picture of the change from one file to the other, beside a sheet
    // of levels 1 to 4000 of the first.
    const auto pictureBesideSheet = [&](const std::string& before, const std::string& after, const std::string& name,
                                        const char* pictureFigure, const char* sheetFigure) {
      const std::string picture = folder + "/" + name + "-change.png", sheet = folder + "/" + name + "-sheet.png";
      const auto pictureTime = timedRun(levels, {"diff", "--png", picture, before, after}, 1);
      const auto sheetTime = timedRun(levels, {"--file", before, "render", "1..4000", "-o", sheet});
      row(pictureFigure, ms(pictureTime), "");
      row("its PNG", kib(fileBytes(picture)), "");
      row(sheetFigure, ms(sheetTime), "");
      row("its PNG", kib(fileBytes(sheet)), "");
      row("time: diff --png / render of twice the levels", timesAsLong(pictureTime, sheetTime), "<= 1.0x");
    };
    pictureBesideSheet(full, changed, "noise", "diff --png of 2000 changed levels", "render 1..4000 (labelled sheet)");

    // The same for levels as a designer draws them, whose cells lie in runs
    // rather than at random: a floor, platforms, now and then a wall. The
    // change moves one platform of each of levels 1 to 2000 two rows up and
    // a cell to the right. Written as documents and imported.
    {
      std::uint32_t seed = 1;
      const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>(seed >> 16 & 0x7FFF) % below;
      };
      struct Platform {
        int x, y, length;
      };
      std::ofstream before(folder + "/drawn.txt"), after(folder + "/redrawn.txt");
      for (int level = 1; level <= 4000; ++level) {
        std::vector<Platform> platforms(static_cast<std::size_t>(3 + next(6)));
        for (Platform& platform : platforms) platform = {next(27), 2 + next(18), 3 + next(8)};
        const int wall = next(2) == 0 ? next(32) : -1;
        const auto text = [&](bool moved) {
          std::vector<std::string> rows(22, std::string(32, '.'));
          rows[21].assign(32, '#');
          for (int y = 10; wall >= 0 && y < 21; ++y) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(wall)] = '#';
          for (std::size_t i = 0; i < platforms.size(); ++i) {
            const Platform p = moved && i == 0 ? Platform{platforms[i].x + 1, platforms[i].y - 2, platforms[i].length}
                                               : platforms[i];
            for (int x = p.x; x < std::min(32, p.x + p.length); ++x) {
              rows[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(x)] = '#';
            }
          }
          std::string block = "level " + std::to_string(level) + "\nflag &h0\n";
          for (const std::string& each : rows) block += each + "\n";
          return block;
        };
        before << text(false);
        after << text(level <= 2000);
      }
    }
    const std::string drawn = folder + "/drawn.bin", redrawn = folder + "/redrawn.bin";
    measuredRun(levels, {"--file", drawn, "import", "-q", folder + "/drawn.txt"}, "/dev/null");
    measuredRun(levels, {"--file", redrawn, "import", "-q", folder + "/redrawn.txt"}, "/dev/null");
    pictureBesideSheet(drawn, redrawn, "drawn", "the same, levels of floors and platforms", "render 1..4000 of them");
  }
  std::string removeFolder = "rm -rf '" + folder + "'";
  return std::system(removeFolder.c_str()) == 0 ? 0 : 1;
}
