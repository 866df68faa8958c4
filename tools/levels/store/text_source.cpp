/*
 * Reads a text in parts of up to 256 KiB and feeds each to a TextReader, whose finds go to the
 * caller before the next part is read. TextSource owns the descriptor unless it is standard input,
 * and counts the bytes against a limit the caller gives on each read. That limit depends on the
 * form the reader has settled on so far, so it can tighten while a text is being read.
 */
#include "tools/levels/store/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "files/file_open.h"
#include "tools/levels/form/data_or_text.h"
#include "tools/levels/form/level_file_name.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

// A text is read in parts of this size.
constexpr std::size_t PART = 256 * 1024;

}  // namespace

std::string sourceName(const std::string& source) { return source == "-" ? STANDARD_INPUT_NAME : source; }

TextSource::TextSource(const std::string& command, const TextFile& source)
    : name_(command + ": " + sourceName(source.path)), standardInput_(source.path == "-") {
  descriptor_ = STDIN_FILENO;
  if (standardInput_) return;
  struct stat status {};
  // A look at the name first, so that a device or FIFO is never opened.
  if (source.inFolder && ::stat(source.path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    throw Failure(name_ + ": is " + fileKind(status.st_mode) + ", not a regular file");
  }
  // O_NOCTTY keeps a terminal named as the source from becoming the controlling one.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (source.inFolder ? files::OPEN_WITHOUT_WAITING : 0);
  descriptor_ = files::openRetrying(source.path.c_str(), flags);
  if (descriptor_ < 0) throw Failure(name_ + ": cannot open: " + systemText(errno));
  // A file named by the user may be a pipe or device, so its kind is not checked.
  if (!source.inFolder) return;
  // In case the name changed into something else since the look.
  if (const int error = files::settleOpenedFile(descriptor_, status); error != 0) {
    ::close(descriptor_);
    // The destructor does not run when a constructor throws, hence the close by hand before each
    // throw from here on.
    throw Failure(name_ + ": cannot open: " + systemText(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor_);
    throw Failure(name_ + ": is " + fileKind(status.st_mode) + ", not a regular file");
  }
}

TextSource::~TextSource() {
  if (!standardInput_ && descriptor_ >= 0) ::close(descriptor_);
}

bool TextSource::readMore(std::string& text, std::size_t most, std::size_t limit) {
  const std::size_t start = text.size();
  text.resize(start + most);
  ssize_t n;
  do {
    n = ::read(descriptor_, text.data() + start, most);
  } while (n < 0 && errno == EINTR);
  // Saved before the resize and the building of the message, which might change errno.
  const int error = errno;
  // Cut back to what came, so a short read, the end or a failure leaves no padding in the text.
  text.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
  if (n < 0) throw Failure(name_ + ": cannot read: " + systemText(error));
  read_ += static_cast<std::size_t>(n);
  checkLength(limit);
  return n > 0;
}

void TextSource::checkLength(std::size_t limit) const {
  if (read_ <= limit) return;
  throw Failure(name_ + ": longer than any " + (limit == LEVEL_TEXT_LIMIT ? "level's text" : "document of levels") +
                " (more than " + std::to_string(limit) + " bytes)");
}

void readTextOfLevels(const std::string& command, const TextFile& file, std::optional<int> level,
                      const std::function<void(const DocumentReading&)>& take) {
  TextSource source(command, file);
  using Form = TextReader::Form;
  // A given level settles the form even for standard input; only a file without one is left to be
  // decided by its content.
  TextReader reader(level ? Form::Level : file.path == "-" ? Form::Document : Form::Undecided);
  // Hands on what was found; false when the text turned out to be no text
  // of levels at all.
  const auto handOn = [&] {
    DocumentReading& found = reader.reading();
    if (reader.form() == Form::Level) {
      if (!level) level = levelOfFileName(file.path);
      if (!level) {
        take({{}, {{1, 1, std::string(NO_LEVEL_TEXT)}}, {}});
        return false;
      }
      // The part that settled the form was read under the document limit. A 70000-byte 7.txt
      // passes that read, turns out to be a level's text and fails here, above 65536.
      source.checkLength(LEVEL_TEXT_LIMIT);
      for (DocumentBlock& block : found.blocks) block.level = *level;
    }
    if (!found.blocks.empty() || !found.faults.empty() || !found.bytes.runs.empty() || !found.bytes.faults.empty()) {
      take(found);
    }
    // Emptied after each handing on, since the reader adds to the same reading and the caller
    // would otherwise get a block twice.
    found.blocks.clear();
    found.faults.clear();
    found.bytes = {};
    return true;
  };
  std::string part;
  std::size_t sniffed = 0;
  for (bool more = true; more;) {
    part.clear();
    more = source.readMore(part, PART, reader.form() == Form::Level ? LEVEL_TEXT_LIMIT : DOCUMENT_LIMIT);
    // A pipe may give a few bytes at a time, so the look goes on over later parts until
    // SNIFFED_BYTES have passed, each part judged by itself.
    if (sniffed < SNIFFED_BYTES && startsAsDataFile(std::string_view(part).substr(0, SNIFFED_BYTES - sniffed))) {
      throw Failure(command + ": " + sourceName(file.path) + ": a data file, not a text");
    }
    sniffed += part.size();
    reader.read(part);
    if (!handOn()) return;
  }
  reader.finish();
  // What the reader completes only at the end of the text still has to be handed on.
  handOn();
}

}  // namespace levels_tool
