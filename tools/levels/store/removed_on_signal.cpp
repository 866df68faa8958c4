#include "tools/levels/store/removed_on_signal.h"

#include <unistd.h>

#include <atomic>

namespace levels_tool {

namespace {

std::atomic<const char*> removedFile{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");

void removeAndEnd(int sig) { RemovedOnSignal::endBy(sig); }

}  // namespace

RemovedOnSignal::RemovedOnSignal() {
  struct sigaction handler {};
  handler.sa_handler = removeAndEnd;
  sigemptyset(&handler.sa_mask);
  for (const int sig : ENDING_SIGNALS) sigaddset(&handler.sa_mask, sig);
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    installed_[i] = ::sigaction(ENDING_SIGNALS[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN &&
                    ::sigaction(ENDING_SIGNALS[i], &handler, nullptr) == 0;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  removedFile.store(nullptr);
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    if (installed_[i]) ::sigaction(ENDING_SIGNALS[i], &previous_[i], nullptr);
  }
}

void RemovedOnSignal::name(const char* path) { removedFile.store(path); }

void RemovedOnSignal::endBy(int sig) {
  if (const char* path = removedFile.exchange(nullptr)) ::unlink(path);
  endBySignal(sig);
}

}  // namespace levels_tool
