/*
 * Cuts a text that arrives in pieces into lines, and tells what kind of line each is. The caller
 * gives a piece to add(), calls next() until it returns false, and after the last piece calls
 * last() once for a line without a line feed. A line that lies whole in one piece is a view of
 * that piece, so the piece must outlive its use; one that spans pieces or is too long is gathered
 * in held_ by hold(), which counts what does not fit.
 */
#include "tools/levels/form/text_lines.h"

#include <algorithm>
#include <cstring>

#include "console/text/utf8_sequence.h"

namespace levels_tool {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool isTrailing(char c) { return isBlank(c) || c == '\r'; }

std::string_view trimmed(std::string_view content) {
  while (!content.empty() && isTrailing(content.back())) content.remove_suffix(1);
  return content;
}

}  // namespace

// Never 0, so a loop that advances by it always ends.
std::size_t characterLength(std::string_view s, std::size_t i) {
  const std::size_t length = console::utf8SequenceLength(s, i);
  return length == 0 ? 1 : length;
}

void LineStream::add(std::string_view bytes) {
  bytes_ = bytes;
  anyByte_ = anyByte_ || !bytes.empty();
}

bool LineStream::next(TextLine& line) {
  // The line given out last is a view of held_, so its state can be emptied only now, when that
  // line is no longer needed. number_ stays, as it counts through the whole text.
  if (heldTaken_) {
    held_.clear();
    holding_ = heldTaken_ = counting_ = false;
    beyond_ = trailing_ = 0;
    columnsBeyond_ = 0;
    pending_.clear();
  }
  if (bytes_.empty()) return false;
  const void* feed = std::memchr(bytes_.data(), '\n', bytes_.size());
  if (feed == nullptr) {
    hold(bytes_);
    holding_ = true;
    bytes_ = {};
    return false;
  }
  const auto end = static_cast<std::size_t>(static_cast<const char*>(feed) - bytes_.data());
  const std::string_view piece = bytes_.substr(0, end);
  bytes_.remove_prefix(end + 1);
  if (!holding_ && piece.size() <= LINE_HELD) {
    line = made(piece, true);
    return true;
  }
  hold(piece);
  heldTaken_ = true;
  line = made(held_, true);
  return true;
}

bool LineStream::last(TextLine& line) {
  if (!holding_ || heldTaken_) return false;
  // A text of a byte order mark alone has no line.
  if (number_ == 0 && held_ == BYTE_ORDER_MARK && beyond_ == 0 && trailing_ == 0) return false;
  heldTaken_ = true;
  line = made(held_, false);
  return true;
}

void LineStream::hold(std::string_view bytes) {
  if (held_.size() < LINE_HELD) {
    const std::size_t taken = std::min(LINE_HELD - held_.size(), bytes.size());
    held_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (bytes.empty()) return;
  }
  if (!counting_) {
    // The line goes on past what is held: its characters are counted from
    // here on, should a fault at its end need them.
    counting_ = true;
    // The held part is counted too, so columnsBeyond_ covers the line from its first character.
    countCharacters(held_);
  }
  countCharacters(bytes);
  std::size_t run = 0;
  while (run < bytes.size() && isTrailing(bytes[bytes.size() - 1 - run])) ++run;
  // Blanks at the end of a piece may still turn out to be inside the line. If "ab  " and then "c "
  // come past held_, the first gives beyond_ 2 and trailing_ 2; the second adds 2 + 2 - 1, so
  // beyond_ is 5 and trailing_ 1.
  if (run == bytes.size()) {
    trailing_ += run;
  } else {
    beyond_ += trailing_ + bytes.size() - run;
    trailing_ = run;
  }
}

bool LineStream::countUpTo(std::string_view bytes, std::size_t& at, std::size_t end) {
  while (at < end) {
    const console::Utf8Sequence sequence = console::utf8SequenceAt(bytes, at);
    if (sequence.form == console::Utf8Sequence::Form::Cut) return false;
    ++columnsBeyond_;
    at += sequence.form == console::Utf8Sequence::Form::Whole ? sequence.length : 1;
  }
  return true;
}

void LineStream::countCharacters(std::string_view bytes) {
  if (!pending_.empty()) {
    // A character begun at the end of the bytes before: its first bytes
    // with the next ones.
    const std::size_t before = pending_.size();
    // A UTF-8 sequence has at most 4 bytes, so 3 more are enough to complete one already begun.
    const std::string joined = pending_ + std::string(bytes.substr(0, 3));
    pending_.clear();
    std::size_t at = 0;
    if (!countUpTo(joined, at, before)) {
      pending_ = joined.substr(at);
      return;
    }
    // Skips the new bytes that completed the character. With E2 82 pending and AC next, `at` ends
    // at 3 and `before` is 2, so one byte is dropped here and not counted twice.
    bytes.remove_prefix(at - before);
  }
  std::size_t at = 0;
  if (!countUpTo(bytes, at, bytes.size())) pending_ = bytes.substr(at);
}

TextLine LineStream::made(std::string_view content, bool lineFeed) {
  TextLine line;
  line.number = ++number_;
  line.lineFeed = lineFeed;
  // Blanks alone past LINE_HELD do not make a line cut, since they would be trimmed anyway.
  line.cut = beyond_ > 0;
  const bool marked = line.number == 1 && content.starts_with(BYTE_ORDER_MARK);
  if (marked) content.remove_prefix(BYTE_ORDER_MARK.size());
  // The content of a cut line keeps its final blanks, because more of the line follows them.
  line.content = line.cut ? content : trimmed(content);
  if (line.cut) {
    // Each byte of a character the end cut short is a column of its own.
    line.columns = columnsBeyond_ + static_cast<int>(pending_.size()) - static_cast<int>(trailing_) - (marked ? 1 : 0);
  }
  return line;
}

TextLine lineOf(std::string_view content, int number) {
  TextLine line;
  line.content = trimmed(content);
  line.number = number;
  return line;
}

int columnsOf(const TextLine& line) {
  if (line.cut) return line.columns;
  int columns = 0;
  for (std::size_t i = 0; i < line.content.size(); i += characterLength(line.content, i)) ++columns;
  return columns;
}

bool isComment(const TextLine& line) { return startsWithWord(line, "#"); }

bool isLevelLine(const TextLine& line) { return startsWithWord(line, LEVEL_WORD); }

bool isTrailingComment(std::string_view rest) {
  // The blank before '#' is required, and blanks with nothing after them are no comment: after a
  // value, " # note" passes while "# note" and "  " do not.
  if (rest.empty() || !isBlank(rest.front())) return false;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  return rest.starts_with('#') && (rest.size() == 1 || isBlank(rest[1]));
}

bool startsWithWord(const TextLine& line, std::string_view word) {
  // The first character alone settles it for nearly every line: this runs
  // for each row of a document, more than once.
  if (!word.empty() && (line.content.empty() || line.content.front() != word.front())) return false;
  // The check after the word keeps "levels 3" from passing as a `level` line.
  return line.content.starts_with(word) && (line.content.size() == word.size() || isBlank(line.content[word.size()]));
}

}  // namespace levels_tool
