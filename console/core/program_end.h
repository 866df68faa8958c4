#pragma once
// The two ways the program ends, the normal end and the error stop, and the
// steps they share with the break of prompted input. Both throw
// console::ProgramExit, which only main catches.
#include <string>
#include <string_view>

#include "console/core/call_site.h"
#include "console/text/fixed_texts.h"

// The normal end: stop hooks run (the data file closed), screen left as it
// is, status 0.
[[noreturn]] void endProgram();
// The error stop: a one-line report naming the failing call site, stop hooks
// run, a key wait on an interactive console, status 1.
[[noreturn]] void errorStop(std::string_view message,
                            console::CallSite where = console::CallSite::current());

namespace console {

// Something to release at every end (the data file registers its quiet
// close), run before the report's key wait. Registering a hook again does
// nothing; at most a handful are kept.
using StopHook = void (*)();
void atStop(StopHook hook);
// Forget every hook (for tests).
void resetStopHooks();

// The call site as "SSSS:OOOO": a hash of the source file's name and the line.
std::string callSite(const CallSite& where);

// The error stop's report line after its line end, piece by piece as the
// screen takes them: the message, " nel ", "modulo ", the module's name in 8
// columns, " all'indirizzo ", the call site. Nothing in it allocates.
template <typename Write>
void reportPieces(std::string_view message, const CallSite& where, Write write) {
  write(message);
  write(REPORT_IN);
  write(REPORT_MODULE);
  std::string name(MODULE_NAME);  // short enough to be kept in the string itself
  name.resize(8, ' ');
  write(std::string_view(name));
  write(REPORT_AT);
  write(std::string_view(callSite(where)));
}

// Where the error stop and the break write: the screen when standard output
// is the console, else standard output itself, and standard error when
// standard output cannot take the bytes.
void reportText(std::string_view text);
void reportLineEnd();

// Steps shared by the error stop and the break: stop hooks, the key wait on
// an interactive console, then the end with the given status.
[[noreturn]] void finishStop(int status);

}  // namespace console
