#pragma once
// A file-size limit for the scope, which makes a write past it come back
// short, as on a full disk (SIGXFSZ ignored meanwhile).
#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
    const rlimit lower{limit, previous_.rlim_max};
    set_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool set() const { return set_; }

 private:
  rlimit previous_{};
  bool set_ = false;
  void (*previousHandler_)(int) = SIG_DFL;
};
