// Arbitrary keys into the line editor and the prompt cycle, from an arbitrary
// start position: no crash, no sanitizer report, the entry never longer than
// its limit, the output position always on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/core/console.h"
#include "console/prompt/line_editor.h"
#include "console/prompt/prompt.h"
#include "memory_console.h"
#include "reset.h"
#include "run_to_end.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Bytes to keys: 0 and the byte after it make an extended key, any other byte
// is a key of its own.
console::MemoryDevice& freshConsole(const std::uint8_t* data, std::size_t size) {
  resetAllState();
  console::MemoryDevice& device = installMemoryDevice();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      device.keys.push_back(std::string(1, '\0') + static_cast<char>(data[i + 1]));
      ++i;
    } else {
      device.keys.emplace_back(1, static_cast<char>(data[i]));
    }
  }
  return device;
}

void checkPosition() {
  const console::Screen& screen = console::screen();
  check(screen.row() >= 1 && screen.row() <= 25);
  check(screen.column() >= 1 && screen.column() <= 81);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int row = 1 + data[0] % 25;
  const int column = 1 + data[1] % 80;
  data += 2;
  size -= 2;

  freshConsole(data, size);
  locate(row, column);
  exitStatusOf([] { check(console::readEntry().size() <= console::MAX_ENTRY); });
  checkPosition();

  for (int integer = 0; integer < 2; ++integer) {
    freshConsole(data, size);
    locate(row, column);
    exitStatusOf([integer] {
      if (integer) {
        inputInteger("Croce [si'= &h03 no= altro]");
      } else {
        inputNumber("Livello [1-9]:");
      }
    });
    checkPosition();
  }
  resetAllState();
  return 0;
}
