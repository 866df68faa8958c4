/*
 * Plays back scripted keys and logs pauses, discards and later reads, so a test can check their
 * order.
 */
#include "console/core/memory_device.h"

namespace console {

KeyRead MemoryDevice::readKey() {
  if (!events.empty()) events.emplace_back("read");
  if (keys.empty()) return {whenEmpty, {}};
  KeyRead read{InputState::Key, keys.front()};
  keys.pop_front();
  return read;
}

void MemoryDevice::discardTypeahead() {
  ++discards;
  events.emplace_back("discard");
  keys = std::move(keysAfterDiscard);
  // A moved-from deque has unspecified contents; clearing it ensures a second discard leaves no
  // keys.
  keysAfterDiscard.clear();
}

bool MemoryDevice::writeStandardOutput(std::string_view bytes) {
  if (standardOutputFails) return false;
  standardOutput += bytes;
  return true;
}

void MemoryDevice::pause(std::chrono::milliseconds duration) {
  events.push_back("pause " + std::to_string(duration.count()));
}

}  // namespace console
