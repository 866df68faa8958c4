#pragma once
// A device with no terminal behind it: keys come from a queue, the screen
// stays in the model, and the bell, the reports and the hand-back are only
// recorded. The console runs on one until a real device is installed; tests
// and fuzz targets script it.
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
  void waitForKey() override {}
  void discardTypeahead() override;
  void pause(std::chrono::milliseconds duration) override;
  bool inputIsConsole() const override { return inputConsole; }
  bool outputIsConsole() const override { return outputConsole; }
  bool writeStandardOutput(std::string_view bytes) override;
  void writeStandardError(std::string_view bytes) override { standardError += bytes; }
  void handBack(const Screen&) override { ++handBacks; }
};

}  // namespace console
