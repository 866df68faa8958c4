#pragma once
// Waiting in poll(2) for a deadline on the steady clock.
#include <chrono>

namespace console {

// Milliseconds until a time point, rounded up so that a wait never ends
// before its deadline (and never spins).
inline int millisecondsUntil(std::chrono::steady_clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
  if (left <= 0) return 0;
  return left > 1000000 ? 1000000 : static_cast<int>(left);
}

}  // namespace console
