#pragma once
// The texts an import or a diff reads: a named file, a file found in a
// folder, or standard input for "-", read a part at a time, so that no text
// is ever held whole.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "tools/levels/form/level_reader.h"
#include "tools/levels/store/text_files.h"

namespace levels_tool {

// How `import` names standard input in its messages.
inline constexpr const char* STANDARD_INPUT_NAME = "<stdin>";
// A level's text is under 3 KiB, a document of every level under 80 MiB;
// more than these is no such text.
inline constexpr std::size_t LEVEL_TEXT_LIMIT = 64 * 1024;
inline constexpr std::size_t DOCUMENT_LIMIT = 128 * 1024 * 1024;

// The name of a source in messages.
std::string sourceName(const std::string& source);

// A source read part by part. Failures are told of the command and name
// the source.
class TextSource {
 public:
  // Opens the source; throws Failure. One found in a folder that is not a
  // regular file is refused, and opening it never waits.
  TextSource(const std::string& command, const TextFile& source);
  ~TextSource();
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  // Appends what comes next, up to `most` bytes, to `text`: false at the
  // end. A Failure when it cannot be read, or once more than `limit` bytes
  // came.
  bool readMore(std::string& text, std::size_t most, std::size_t limit);
  // A Failure when more than `limit` bytes came.
  void checkLength(std::size_t limit) const;

 private:
  std::string name_;  // "import: FILE"
  int descriptor_ = -1;
  bool standardInput_ = false;
  std::size_t read_ = 0;
};

// The blocks and faults of one text, handed to `take` a part at a time as
// they are found. With `level`, the text of that level (at most
// LEVEL_TEXT_LIMIT bytes). Otherwise standard input is a document, and a
// file is a document or the text of the one level its name gives (at most
// LEVEL_TEXT_LIMIT bytes too), as its first line that is neither a comment
// nor empty tells; a text that is neither is one fault at its start.
// Throws Failure, told of the command, when it cannot be read, is longer
// than its kind may be, or starts as a data file does (form/data_or_text.h).
void readTextOfLevels(const std::string& command, const TextFile& file, std::optional<int> level,
                      const std::function<void(const DocumentReading&)>& take);

}  // namespace levels_tool
