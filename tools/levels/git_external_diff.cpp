#include "tools/levels/git_external_diff.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tools/levels/diff_sides.h"
#include "tools/levels/form/level_hunks.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/diff_levels.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

constexpr const char* NO_FILE = "/dev/null";
// What git gives for the hash and mode of a side that is not there.
constexpr const char* NOT_THERE = ".";
constexpr std::size_t SHORT_HASH = 7;

struct GitSide {
  std::string file;
  std::string hash;
  std::string mode;
  bool there() const { return file != NO_FILE; }
};

// The side's document as textconv writes it: nothing for no file or an
// empty data file.
DiffSide readSide(const std::string& command, const GitSide& given) {
  if (!given.there()) return DiffSide{NO_FILE, true};
  DiffSide side = readDiffSide(command, given.file);
  struct stat status {};
  if (side.dataFile && ::stat(given.file.c_str(), &status) == 0 && status.st_size == 0) side.outside.reset();
  return side;
}

std::string shortHash(const std::string& hash) {
  return hash == NOT_THERE ? std::string(SHORT_HASH, '0') : hash.substr(0, SHORT_HASH);
}

// git's own lines before the hunks.
std::string header(const std::string& path, const std::string& newPath, const GitSide& before, const GitSide& after,
                   const std::string& about) {
  std::string out = "diff --git a/" + path + " b/" + newPath + "\n";
  if (!before.there()) out += "new file mode " + after.mode + "\n";
  if (!after.there()) out += "deleted file mode " + before.mode + "\n";
  const bool modeChanged = before.there() && after.there() && before.mode != after.mode;
  if (modeChanged) out += "old mode " + before.mode + "\nnew mode " + after.mode + "\n";
  out += about;
  if (!about.empty() && about.back() != '\n') out += "\n";
  // A file renamed as it was: git's lines about it are all.
  if (!about.empty() && before.hash == after.hash && !modeChanged) return out;
  out += "index " + shortHash(before.hash) + ".." + shortHash(after.hash);
  if (before.there() && after.there() && !modeChanged) out += " " + after.mode;
  out += "\n";
  out += before.there() ? "--- a/" + path + "\n" : std::string("--- ") + NO_FILE + "\n";
  out += after.there() ? "+++ b/" + newPath + "\n" : std::string("+++ ") + NO_FILE + "\n";
  return out;
}

// The highest level the side holds, below the lowest when none.
int lastHeld(const DiffSide& side) {
  int level = HIGHEST_LEVEL;
  while (level >= LOWEST_LEVEL && side.sourceOf(level) == nullptr) --level;
  return level;
}

// Every level of either side in level order, then the byte lines, each in
// hunks of its own.
void writeHunks(const DiffSide& before, const DiffSide& after) {
  LevelHunks hunks;
  const int beforeLast = lastHeld(before);
  const int afterLast = lastHeld(after);
  for (int level = LOWEST_LEVEL; level <= std::max(beforeLast, afterLast); ++level) {
    const std::optional<SideLevel> old = before.find(level);
    const std::optional<SideLevel> now = after.find(level);
    if (!old && !now) continue;
    // An empty line ends a block that anything follows.
    hunks.level(level, old ? &old->record : nullptr, level < beforeLast || before.outside.has_value(),
                now ? &now->record : nullptr, level < afterLast || after.outside.has_value());
    writeWhenFull(hunks.text());
  }
  hunks.outside(before.outside ? &*before.outside : nullptr, after.outside ? &*after.outside : nullptr);
  writeStandardOutput(hunks.text());
}

}  // namespace

bool isGitExternalDiff(const CommandLine& line) {
  const std::size_t given = line.operands.size() - 1;
  return given == 7 || given == 9 || (given == 1 && std::getenv("GIT_DIFF_PATH_COUNTER") != nullptr);
}

void runGitExternalDiff(const CommandLine& line) {
  const std::vector<std::string>& given = line.operands;
  const std::string& path = given[1];
  if (given.size() == 2) {
    writeStandardOutput("* Unmerged path " + path + "\n");
    return;
  }
  const GitSide before{given[2], given[3], given[4]};
  const GitSide after{given[5], given[6], given[7]};
  const bool renamed = given.size() == 10;
  const std::string newPath = renamed ? given[8] : path;
  const DiffSide old = readSide(line.command, before);
  const DiffSide now = readSide(line.command, after);
  writeStandardOutput(header(path, newPath, before, after, renamed ? given[9] : ""));
  if (line.has(STAT)) {
    diffLevels(old, now, true);
  } else {
    writeHunks(old, now);
  }
}

}  // namespace levels_tool
