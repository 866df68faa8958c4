/*
 * Splits a text into numbered lines, cutting blanks and carriage returns off their ends, and tells
 * lines apart by their opening word. A word counts only when the line ends or a blank follows, so
 * a comment mark whose blank was cut off still counts.
 */
#include "tools/levels/form/text_lines.h"

namespace levels_tool {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace

std::vector<TextLine> textLines(std::string_view text, int firstNumber) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  std::vector<TextLine> lines;
  std::size_t next = 0;
  // A final line feed opens no further line: "a\n" is one line, "a\nb" two, the second marked as
  // having no line feed.
  while (next < text.size()) {
    const std::size_t end = text.find('\n', next);
    std::string_view content = text.substr(next, end == std::string_view::npos ? std::string_view::npos : end - next);
    next = end == std::string_view::npos ? text.size() : end + 1;
    while (!content.empty() && (isBlank(content.back()) || content.back() == '\r')) content.remove_suffix(1);
    // The size before the push is the count of earlier lines, so the first gets firstNumber.
    lines.push_back({content, firstNumber + static_cast<int>(lines.size()), end != std::string_view::npos});
  }
  return lines;
}

bool isComment(const TextLine& line) { return startsWithWord(line, "#"); }

bool isLevelLine(const TextLine& line) { return startsWithWord(line, LEVEL_WORD); }

bool isTrailingComment(std::string_view rest) {
  if (rest.empty() || !isBlank(rest.front())) return false;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  // The mark must stand alone, so " #x" is no comment.
  return rest.starts_with('#') && (rest.size() == 1 || isBlank(rest[1]));
}

bool startsWithWord(const TextLine& line, std::string_view word) {
  // The first character alone settles it for nearly every line: this runs
  // for each row of a document, more than once.
  if (!word.empty() && (line.content.empty() || line.content.front() != word.front())) return false;
  // This keeps a row such as "#.#" from being taken for a comment.
  return line.content.starts_with(word) && (line.content.size() == word.size() || isBlank(line.content[word.size()]));
}

}  // namespace levels_tool
