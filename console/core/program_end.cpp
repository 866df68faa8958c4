#include "console/core/program_end.h"

#include <array>
#include <cstdint>

#include "console/core/console_instance.h"
#include "console/core/program_exit.h"
#include "console/text/fixed_texts.h"

namespace console {

namespace {

std::array<StopHook, 4> stopHooks{};

std::uint16_t hash16(std::string_view text) {
  std::uint32_t h = 2166136261u;  // FNV-1a, folded to 16 bits
  for (char c : text) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

std::string hex4(unsigned value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return out;
}

// A report must reach someone: what standard output will not take goes to
// standard error, whole.
void reportBytes(std::string_view bytes) {
  Device& dev = device();
  if (!dev.writeStandardOutput(bytes)) dev.writeStandardError(bytes);
}

void runStopHooks() {
  for (StopHook hook : stopHooks) {
    if (hook != nullptr) hook();
  }
}

}  // namespace

void atStop(StopHook hook) {
  for (StopHook& slot : stopHooks) {
    if (slot == hook) return;
    if (slot == nullptr) {
      slot = hook;
      return;
    }
  }
}

void resetStopHooks() { stopHooks.fill(nullptr); }

std::string callSite(const CallSite& where) {
  // Only the file's own name, so the same site prints the same location
  // whatever folder the program was built in.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return hex4(hash16(file)) + ":" + hex4(where.line() & 0xFFFF);
}

void reportText(std::string_view text) {
  if (device().outputIsConsole()) {
    screen().writeChars(text);
  } else {
    reportBytes(text);
  }
}

void reportLineEnd() {
  if (device().outputIsConsole()) {
    screen().lineEnd();
  } else {
    reportBytes("\n");
  }
}

void finishStop(int status) {
  runStopHooks();
  Device& dev = device();
  if (dev.inputIsConsole() && dev.outputIsConsole()) {
    reportLineEnd();
    reportText(PRESS_A_KEY);
    flush();
    // A short pause so that a key pressed in the moment of the failure is not
    // taken as the answer.
    dev.pause(std::chrono::milliseconds(500));
    dev.discardTypeahead();
    // Any key, the end of input or a hang-up all let the program go.
    while (dev.readKey().state == InputState::None) waitForKey();
    reportLineEnd();
  }
  throw ProgramExit{status};
}

}  // namespace console

void endProgram() {
  console::runStopHooks();
  throw console::ProgramExit{console::EXIT_NORMAL};
}

void errorStop(std::string_view message, console::CallSite where) {
  console::hideTextCursor();
  console::reportLineEnd();
  console::reportPieces(message, where, [](std::string_view piece) { console::reportText(piece); });
  console::reportLineEnd();
  console::finishStop(console::EXIT_FAILURE_STOP);
}
