#pragma once
// An in-memory device: keys come from a script, output is recorded. Used by
// the tests and the fuzz targets.
#include <deque>
#include <string>
#include <vector>

#include "console/core/device.h"

namespace console {

class MemoryDevice : public Device {
 public:
  std::deque<std::string> keys;            // waiting keys, oldest first
  std::deque<std::string> keysAfterDiscard;  // typed after the typeahead is thrown away
  // What an empty script reads as: by default the end of redirected input.
  InputState whenEmpty = InputState::End;
  bool inputConsole = true;
  bool outputConsole = true;
  std::string standardOutput;  // what a redirected standard output received
  bool standardOutputFails = false;  // as a pipe whose reader has gone
  std::string standardError;
  int bells = 0;
  int presents = 0;
  int discards = 0;
  int handBacks = 0;
  // Pauses and discards in order, and from the first of them on each read:
  // "pause <ms>", "discard", "read".
  std::vector<std::string> events;

  void present(const Screen&) override { ++presents; }
  void bell() override { ++bells; }
  KeyRead readKey() override;
  void waitForInput() override {}
  void discardTypeahead() override;
  void pause(std::chrono::milliseconds duration) override;
  bool inputIsConsole() const override { return inputConsole; }
  bool outputIsConsole() const override { return outputConsole; }
  bool writeStandardOutput(std::string_view bytes) override;
  void writeStandardError(std::string_view bytes) override { standardError += bytes; }
  void handBack(const Screen&) override { ++handBacks; }
};

}  // namespace console
