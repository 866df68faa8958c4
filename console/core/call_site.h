#pragma once
// Where a console or file service was called from, for the error stop's
// report. Taken as a default argument, so it names the caller's line. The
// compiler builtins work the same in GCC and in the clang used for fuzzing,
// which has no std::source_location.

namespace console {

class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return CallSite(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

}  // namespace console
