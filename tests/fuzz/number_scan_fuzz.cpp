// Arbitrary entries: the scan must not crash, must hand back a position
// inside the entry, and a real that succeeds must be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/text/number_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view entry(reinterpret_cast<const char*>(data), size > 255 ? 255 : size);
  for (auto target : {console::NumberTarget::Real, console::NumberTarget::Integer}) {
    const console::ScannedNumber scanned = console::scanNumber(entry, target);
    if (scanned.next > entry.size()) std::abort();
    if (scanned.failure == console::ScanFailure::None && target == console::NumberTarget::Real &&
        !std::isfinite(scanned.real)) {
      std::abort();
    }
  }
  return 0;
}
