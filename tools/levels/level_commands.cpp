#include "tools/levels/level_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/level_file.h"
#include "tools/levels/levels_failure.h"
#include "tools/levels/sheet_png.h"
#include "tools/levels/standard_output.h"

namespace levels_tool {

namespace {

constexpr int LISTED_FIRST = 1;
constexpr int LISTED_LAST = 9;
// A level's text is under 3 KiB; more than this is no level's text.
constexpr std::size_t SOURCE_LIMIT = 64 * 1024;
constexpr std::string_view STANDARD_INPUT_NAME = "<stdin>";
// The editor's grid colour (green) on its black background, as SGR.
constexpr std::string_view GRID_SGR = "\x1b[32;40m";
constexpr std::string_view RESET_SGR = "\x1b[0m";

std::string_view recordState(std::int64_t offset, std::int64_t size) {
  if (offset >= size) return "absent";
  if (offset + static_cast<std::int64_t>(RECORD_BYTES) <= size) return "present";
  return "partial";
}

// The whole source as bytes, refused once it is longer than any level's text.
std::string readSource(const std::string& source, const std::string& name) {
  const bool standardInput = source == "-";
  int descriptor = STDIN_FILENO;
  if (!standardInput) {
    do {
      descriptor = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) throw Failure("import: " + name + ": cannot open: " + systemText(errno));
  }
  std::string text;
  char buffer[8192];
  int error = 0;
  while (text.size() <= SOURCE_LIMIT) {
    const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (!standardInput) ::close(descriptor);
  if (error != 0) throw Failure("import: " + name + ": cannot read: " + systemText(error));
  if (text.size() > SOURCE_LIMIT) {
    throw Failure("import: " + name + ": longer than any level's text (more than " + std::to_string(SOURCE_LIMIT) +
                  " bytes)");
  }
  return text;
}

// The text form with the rows in the editor's glyphs and colours; each row
// resets at its end, so nothing coloured spills into the next line.
std::string terminalPicture(const std::string& text) {
  std::string picture;
  std::size_t start = 0;
  for (int line = 0; start < text.size(); ++line) {
    const std::size_t end = text.find('\n', start);
    const std::string_view content = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (line == 0) {  // the flag line, as it is
      picture.append(content).append("\n");
      continue;
    }
    picture.append(GRID_SGR);
    for (char cell : content) {
      if (cell == '#') {
        picture.append(FULL_BLOCK);
      } else {
        picture += cell;
      }
    }
    picture.append(RESET_SGR).append("\n");
  }
  return picture;
}

}  // namespace

void listLevels(const std::string& file) {
  LevelFile data(file, LevelFile::Use::Read);
  std::string out = "level offset state   flag cells\n";
  for (int level = LISTED_FIRST; level <= LISTED_LAST; ++level) {
    const std::int64_t offset = recordOffset(level);
    const LevelRecord record = data.read(level);
    char line[80];
    std::snprintf(line, sizeof line, "%-5d %-6lld %-7s %-4s %d\n", level, static_cast<long long>(offset),
                  std::string(recordState(offset, data.size())).c_str(), flagText(record.flag).c_str(),
                  record.setCells());
    out += line;
  }
  data.close();
  writeStandardOutput(out);
}

void exportLevel(const std::string& file, int level) {
  LevelFile data(file, LevelFile::Use::Read);
  const LevelRecord record = data.read(level);
  data.close();
  writeStandardOutput(levelText(record));
}

void importLevel(const std::string& file, int level, const std::string& source) {
  const std::string name = source == "-" ? std::string(STANDARD_INPUT_NAME) : source;
  const LevelReading reading = readLevelText(readSource(source, name));
  // Refused before the data file is even opened: nothing is created or written.
  if (reading.fault) throw Failure("import: " + faultText(name, *reading.fault));
  LevelFile data(file, LevelFile::Use::Write);
  data.write(level, reading.record);
  data.close();
}

void copyLevel(const std::string& file, int from, int to) {
  LevelFile data(file, LevelFile::Use::Write);
  const LevelRecord record = data.read(from);
  data.write(to, record);
  data.close();
}

void showLevel(const std::string& file, int level) {
  LevelFile data(file, LevelFile::Use::Read);
  const LevelRecord record = data.read(level);
  data.close();
  const std::string text = levelText(record);
  writeStandardOutput(::isatty(STDOUT_FILENO) == 1 ? terminalPicture(text) : text);
}

void renderLevels(const std::string& file, const std::vector<int>& levels, const std::string& out, int scale) {
  LevelFile data(file, LevelFile::Use::Read);
  std::vector<LevelRecord> records;
  records.reserve(levels.size());
  for (int level : levels) records.push_back(data.read(level));
  struct stat existing {};
  if (::stat(out.c_str(), &existing) == 0 && data.sameFileAs(existing)) {
    throw Failure("render: " + out + ": is the data file; the picture would overwrite it");
  }
  data.close();

  int descriptor;
  do {
    descriptor = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) throw Failure("render: " + out + ": cannot create: " + systemText(errno));
  std::string complaint = writeSheetPng(descriptor, records, scale);
  if (::close(descriptor) != 0 && errno != EINTR && complaint.empty()) complaint = systemText(errno);
  if (!complaint.empty()) throw Failure("render: " + out + ": cannot write the picture: " + complaint);
}

}  // namespace levels_tool
