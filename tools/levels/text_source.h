#pragma once
// The text an import reads: a named file, or standard input for "-".
#include <cstddef>
#include <string>

namespace levels_tool {

// How `import` names standard input in its messages.
inline constexpr const char* STANDARD_INPUT_NAME = "<stdin>";
// A level's text is under 3 KiB, a document of every level under 80 MiB;
// more than these is no such text.
inline constexpr std::size_t LEVEL_TEXT_LIMIT = 64 * 1024;
inline constexpr std::size_t DOCUMENT_LIMIT = 128 * 1024 * 1024;

// The name of a source in messages.
std::string sourceName(const std::string& source);

// A source read part by part, so that a long document need not be held
// whole. Failures are told of the command and name the source.
class TextSource {
 public:
  // Opens the source; throws Failure.
  TextSource(const std::string& command, const std::string& source);
  ~TextSource();
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  // Appends what comes next, up to `most` bytes, to `text`: false at the
  // end. A Failure when it cannot be read, or once more than `limit` bytes
  // came.
  bool readMore(std::string& text, std::size_t most, std::size_t limit);

 private:
  std::string name_;  // "import: FILE"
  int descriptor_ = -1;
  bool standardInput_ = false;
  std::size_t read_ = 0;
};

// The whole source as bytes; a Failure, told of the command, when it cannot
// be read or is longer than `limit`.
std::string readTextSource(const std::string& command, const std::string& source, std::size_t limit);

}  // namespace levels_tool
