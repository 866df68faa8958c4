#pragma once
// What the shell completions ask gravlin-levels, as git's completion asks
// git: the commands, a command's options and the levels worth offering, one
// a line, from the command table and the data file's size. Not in the help:
// only the completions ask it. doc/development.md gives the questions.
//
//   gravlin-levels --complete commands
//       NAME<TAB>WHAT, a line a command, in the help's order.
//   gravlin-levels --complete options [COMMAND]
//       LONG<TAB>VALUE<TAB>WHAT[<TAB>SHORT], a line an option the command
//       takes, the options every command takes after a command first; without
//       COMMAND the options taken before one. LONG ends in '=' where the
//       value is written after '='; VALUE is none, value (the next word, or
//       after '=') or optional (only after '=').
//   gravlin-levels --complete levels [PATH]
//       1 to 9, then 1..N where N, above 9, is the last level whose record
//       lies at least in part in PATH (default gravlin.bin).
//
// A question it does not know, or a command that is not one, is answered
// with nothing.
#include <span>
#include <string>
#include <string_view>

namespace levels_tool {

inline constexpr std::string_view COMPLETE = "--complete";

// The answer to the words after --complete. Reads nothing but the size of
// the data file (no lock, no journal put back) and writes nothing.
std::string completionAnswer(std::span<const std::string_view> question);

}  // namespace levels_tool
