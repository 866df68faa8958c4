/*
 * Keeps the paths of at most two temporary files where a signal handler can read them, so that an
 * ending signal unlinks them before it ends the program. Each hold takes the next slot and saves
 * the signal actions it replaces, so holds must end in the reverse order of their making.
 */
#include "tools/levels/store/removed_on_signal.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace levels_tool {

namespace {

// A file for each hold, by depth; the innermost hold's is named.
constexpr std::size_t HOLDS = 2;
std::array<std::atomic<const char*>, HOLDS> removedFiles{};
std::atomic<std::size_t> holds{0};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");

void removeAndEnd(int sig) { RemovedOnSignal::endBy(sig); }

}  // namespace

RemovedOnSignal::RemovedOnSignal() : slot_(holds.fetch_add(1)) {
  if (slot_ >= HOLDS) std::abort();  // a third hold inside two: a fault of the program
  removedFiles[slot_].store(nullptr);
  struct sigaction handler {};
  handler.sa_handler = removeAndEnd;
  sigemptyset(&handler.sa_mask);
  // Another ending signal waits while the handler runs, so it cannot cut the removal short.
  for (const int sig : ENDING_SIGNALS) sigaddset(&handler.sa_mask, sig);
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    // An ignored signal stays ignored, and only actions replaced here are put back later.
    installed_[i] = ::sigaction(ENDING_SIGNALS[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN &&
                    ::sigaction(ENDING_SIGNALS[i], &handler, nullptr) == 0;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  // Cleared first: a signal during the restoring no longer removes this hold's file.
  removedFiles[slot_].store(nullptr);
  holds.fetch_sub(1);
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (installed_[i]) ::sigaction(ENDING_SIGNALS[i], &previous_[i], nullptr);
  }
}

void RemovedOnSignal::name(const char* path) {
  if (const std::size_t depth = holds.load(); depth > 0) removedFiles[depth - 1].store(path);
}

void RemovedOnSignal::endBy(int sig) {
  for (std::atomic<const char*>& file : removedFiles) {
    // The exchange takes the path out, so no path is unlinked twice.
    if (const char* path = file.exchange(nullptr)) ::unlink(path);
  }
  endBySignal(sig);
}

}  // namespace levels_tool
