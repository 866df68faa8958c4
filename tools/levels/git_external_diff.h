#pragma once
// `diff` as git's external diff (`diff.gravlin.command`): git runs it with
// seven arguments, path old-file old-hex old-mode new-file new-hex
// new-mode (nine for a rename: the new path and git's lines about it; one,
// the path, for a path left unmerged). It writes git's header lines and
// hunks of textconv's two documents, each hunk in one level's block (or in
// the byte lines) and headed by it.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

// Whether the command line is git's: seven or nine operands after `diff`,
// or one where git runs it (GIT_DIFF_PATH_COUNTER set).
bool isGitExternalDiff(const CommandLine& line);
// Ends with status 0 whether or not the files differ, as git expects of
// an external diff; a failure is git's "external diff died".
void runGitExternalDiff(const CommandLine& line);

}  // namespace levels_tool
