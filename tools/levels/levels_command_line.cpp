#include "tools/levels/levels_command_line.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/command_table.h"
#include "tools/levels/completion_answers.h"
#include "tools/levels/diff_command.h"
#include "tools/levels/store/ending_signals.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

constexpr std::string_view PROGRAM = "gravlin-levels";
// The status of a failure of the command the line names.
int failureStatus = EXIT_FAILED;
// A shell completion asked: nothing on standard error, status 0, even when
// memory runs short before the question is read.
bool completing = false;

bool asksCompletion(int argc, char** argv) { return argc >= 2 && argv[1] == COMPLETE; }

void writeVersion(std::string_view version) {
  writeStandardOutput(std::string(PROGRAM) + " " + std::string(version) + "\n");
}

// The command the line names; without one, nullptr when the program's help
// was asked for.
const Command* commandOf(const CommandLine& line) {
  if (line.operands.empty()) {
    if (line.ask == CommandLine::Ask::Help) return nullptr;
    throw UsageError("no command given", "");
  }
  const Command* command = findCommand(line.operands[0]);
  if (command == nullptr) throw UsageError(unknownCommand(line.operands[0]), "");
  return command;
}

void refuseForeignOptions(const Command& command, const CommandLine& line) {
  for (const GivenOption& given : line.options) {
    if (command.takes(given.id)) continue;
    const std::string name(command.name);
    throw UsageError(name + ": option '" + given.spelling + "' belongs to " + ownersOf(given.id), name);
  }
}

int run(CommandLine line, std::string_view version) {
  if (line.ask == CommandLine::Ask::Version) {
    writeVersion(version);
    return EXIT_DONE;
  }
  const Command* command = commandOf(line);
  if (command == nullptr) {
    writeStandardOutput(programHelp());
    return EXIT_DONE;
  }
  if (line.ask == CommandLine::Ask::Help) {
    writeStandardOutput(command->help());
    return EXIT_DONE;
  }
  refuseForeignOptions(*command, line);
  line.command = command->name;
  command->run(line);
  return EXIT_DONE;
}

void reportOfProgram(const std::string& message) { writeErrorLine(std::string(PROGRAM) + ": " + message); }

// Reports how the command ended, and the exit status for it.
int reportEnd(const std::exception_ptr& end) {
  try {
    std::rethrow_exception(end);
  } catch (const UsageError& usage) {
    const std::string help = std::string(PROGRAM) + (usage.command.empty() ? "" : " " + usage.command) + " --help";
    reportOfProgram(std::string(usage.what()) + "; try '" + help + "'");
    return EXIT_USAGE;
  } catch (const TextRefused& refused) {
    for (const std::string& fault : refused.faults) writeErrorLine(fault);
    return EXIT_FAILED;
  } catch (const Failure& failure) {
    reportOfProgram(failure.what());
    return EXIT_FAILED;
  } catch (const EndedBySignal& ended) {
    endBySignal(ended.signal);
  } catch (const EndedWithStatus& ended) {
    return ended.status;
  } catch (const Trouble& trouble) {
    reportEnd(trouble.cause);
    return trouble.status;
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  } catch (const std::exception& unexpected) {
    reportOfProgram(unexpected.what());
    return EXIT_FAILED;
  }
}

// The command's end as its status, what went wrong reported.
int runReporting(int argc, char** argv, std::string_view version) {
  try {
    return run(readCommandLine(argc, argv, isCommand), version);
  } catch (...) {
    return reportEnd(std::current_exception());
  }
}

// What a shell completion asks: an answer on standard output, never a word
// on standard error, and status 0 whatever happens, so that a completion
// that cannot be answered offers nothing.
int answerCompletion(int argc, char** argv) {
  try {
    const std::vector<std::string_view> question(argv + 2, argv + argc);
    const std::string answer = completionAnswer(question);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing offered
  }
  return EXIT_DONE;
}

}  // namespace

void noteCommand(int argc, char** argv) {
  completing = asksCompletion(argc, argv);
  if (commandWord(argc, argv) == "diff") failureStatus = DIFF_TROUBLE;
}

int outOfMemory() {
  if (completing) return EXIT_DONE;
  // No memory is needed for it: an unbuffered stream and a fixed text.
  std::fputs("gravlin-levels: out of memory\n", stderr);
  return failureStatus;
}

int runLevelsTool(int argc, char** argv, std::string_view version) {
  if (asksCompletion(argc, argv)) return answerCompletion(argc, argv);
  try {
    return runReporting(argc, argv, version);
  } catch (const std::bad_alloc&) {  // while a failure was reported
    return outOfMemory();
  }
}

}  // namespace levels_tool
