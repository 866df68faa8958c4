/*
 * Checks the command line of diff, reads the sides it names and reports the result by exception:
 * EndedWithStatus when they differ, Trouble when reading, comparing or writing fails. Operands and
 * options are checked before the try block, so usage errors are not turned into Trouble. The
 * branches for levels and for files set `different`; the branch for git leaves it false.
 */
#include "tools/levels/diff_command.h"

#include <exception>
#include <optional>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/diff_levels.h"
#include "tools/levels/diff_picture.h"
#include "tools/levels/diff_sides.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/git_external_diff.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

constexpr int DIFF_DIFFERENT = 1;

}  // namespace

void runDiff(const CommandLine& line) {
  const bool git = isGitExternalDiff(line);
  if (!git) expectOperands(line, 2, 2, "two data files, documents, folders or levels needed");
  const std::string& a = line.operands[1];
  // With git's arguments the operand count is not checked here, so both names refer to operand 1;
  // neither is used on that path.
  const std::string& b = line.operands[git ? 1 : 2];
  const bool levels = !git && isLevelArgument(a);
  if (!git && levels != isLevelArgument(b)) {
    throw usageError(line, "'" + (levels ? a : b) + "' is a level and '" + (levels ? b : a) +
                               "' a file; a level is compared with a level (name a file called 3 as ./3)");
  }
  const std::optional<std::string> png = pictureOption(line, PNG);
  const int scale = numberOption(line, SCALE, DEFAULT_SCALE, LOWEST_SCALE, HIGHEST_SCALE, "the scale");
  if (git && png) throw usageError(line, "--png is not taken with git's seven arguments");
  if (!png && line.has(SCALE)) throw usageError(line, "--scale sizes the picture, which --png names");
  const bool stat = line.has(STAT);
  if (png == "-" && stat) throw usageError(line, "--stat and --png - would both write on standard output");
  const int first = levels ? levelOperand(line, a) : 0;
  const int second = levels ? levelOperand(line, b) : 0;
  bool different = false;
  try {
    if (git) {
      runGitExternalDiff(line);
    } else if (levels) {
      const DiffSide data = readDiffSide(line.command, line.file, true);
      if (png) {
        const LevelPair pair = pairOf(data, first, data, second);
        different = differ(pair);
        const std::vector<LevelPair> differing = different ? std::vector<LevelPair>{pair} : std::vector<LevelPair>{};
        writeDiffPicture(line.command, differing, data, data, *png, scale);
      }
      // The picture instead of the blocks; the lines of --stat as well.
      if (!png || stat) different = diffTwoLevels(data, first, data, second, stat);
    } else {
      const DiffSide before = readDiffSide(line.command, a);
      const DiffSide after = readDiffSide(line.command, b);
      if (png) {
        const std::vector<LevelPair> pairs = differingPairs(before, after);
        writeDiffPicture(line.command, pairs, before, after, *png, scale);
        // The picture draws levels only. Without the second test, two files that differ only
        // outside the records would count as the same.
        different = !pairs.empty() || outsideDiffers(before, after);
      }
      if (!png || stat) different = diffLevels(before, after, stat);
    }
  } catch (const EndedBySignal&) {
    // Caught before the catch-all, which would otherwise turn the end by a signal into Trouble.
    throw;
  } catch (...) {
    // Any failure, memory that ran out too, is trouble: 1 says only that
    // the levels differ.
    throw Trouble{std::current_exception(), DIFF_TROUBLE};
  }
  // Thrown after the try block: inside it, the catch-all would turn status 1 into Trouble with
  // status 2.
  if (different) throw EndedWithStatus{DIFF_DIFFERENT};
}

}  // namespace levels_tool
