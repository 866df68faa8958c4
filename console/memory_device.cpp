/*
 * Serves keys from an in-memory queue; discarding typeahead replaces that queue with a second one
 * and counts the call.
 */
#include "console/memory_device.h"

namespace console {

KeyRead MemoryDevice::readKey() {
  if (keys.empty()) return {endWhenEmpty ? InputState::End : InputState::None, {}};
  KeyRead read{InputState::Key, keys.front()};
  keys.pop_front();
  return read;
}

void MemoryDevice::discardTypeahead() {
  ++discards;
  keys = std::move(keysAfterDiscard);
  keysAfterDiscard.clear();
}

}  // namespace console
