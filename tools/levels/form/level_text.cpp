#include "tools/levels/form/level_text.h"

#include <algorithm>
#include <cstdio>

#include "console/text/digits.h"

namespace levels_tool {

namespace {

constexpr std::string_view FLAG_WORD = "flag";
constexpr std::string_view EMPTY_CELL = ".";
constexpr std::string_view SET_CELL = "#";

// One line of the text without its line end.
struct Line {
  std::string_view content;
  bool lineFeed = false;  // ended by a line feed, alone or after a carriage return
};

// The lines of a text in order, numbered from 1.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return next_ >= text_.size(); }
  int number() const { return number_; }  // of the line last read

  Line read() {
    ++number_;
    Line line;
    const std::size_t end = text_.find('\n', next_);
    if (end == std::string_view::npos) {
      line.content = text_.substr(next_);
      next_ = text_.size();
    } else {
      line.content = text_.substr(next_, end - next_);
      line.lineFeed = true;
      next_ = end + 1;
    }
    // A carriage return before the line feed is the other half of a CRLF;
    // at the very end it is the half of one whose line feed is missing.
    if (!line.content.empty() && line.content.back() == '\r') line.content.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
  int number_ = 0;
};

bool continuation(std::string_view s, std::size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// The bytes of the character at s[i]: a whole UTF-8 sequence, or one byte
// when there is none, so that every byte belongs to some column.
std::size_t characterLength(std::string_view s, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (!continuation(s, i + k)) return 1;
  }
  return length;
}

// A character as a message names it.
std::string describe(std::string_view character) {
  if (character.size() > 1) return "'" + std::string(character) + "'";
  const unsigned char c = static_cast<unsigned char>(character[0]);
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (c == '\r') return "a carriage return";
  if (c > ' ' && c < 0x7F) return "'" + std::string(character) + "'";
  char byte[16];
  std::snprintf(byte, sizeof byte, "byte 0x%02X", c);
  return byte;
}

std::string counted(int n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

bool isCell(std::string_view character) {
  return character == EMPTY_CELL || character == SET_CELL || character == FULL_BLOCK;
}

std::optional<TextFault> fault(int line, int column, std::string what) {
  return TextFault{line, column, std::move(what)};
}

// `flag`, blanks, then &hXX (hexadecimal, any case, leading zeros allowed)
// or a decimal number, up to 255.
std::optional<TextFault> readFlag(const Line& line, int number, LevelRecord& record) {
  std::string_view rest = line.content.substr(FLAG_WORD.size());
  int column = static_cast<int>(FLAG_WORD.size()) + 1;
  if (rest.empty() || rest.front() != ' ') {
    return fault(number, column, "a blank and a value belong after 'flag', as in 'flag &h3'");
  }
  while (!rest.empty() && rest.front() == ' ') {
    rest.remove_prefix(1);
    ++column;
  }
  if (rest.empty()) return fault(number, column, "the flag line has no value");
  const int valueColumn = column;
  const bool hexadecimal = rest.starts_with("&h") || rest.starts_with("&H");
  if (hexadecimal) {
    rest.remove_prefix(2);
    column += 2;
  }
  const int base = hexadecimal ? 16 : 10;
  unsigned value = 0;
  int digits = 0;
  for (; !rest.empty() && console::digitValue(rest.front(), base) >= 0; ++digits, ++column) {
    // Saturating: anything past 255 is too large however long it is.
    const auto digit = static_cast<unsigned>(console::digitValue(rest.front(), base));
    value = std::min(value * static_cast<unsigned>(base) + digit, 256u);
    rest.remove_prefix(1);
  }
  if (digits == 0) {
    return fault(number, column,
                 hexadecimal ? "no hexadecimal digit after '&h'" : "the flag is not a number such as &h3 or 3");
  }
  if (!rest.empty()) return fault(number, column, describe(rest.substr(0, characterLength(rest, 0))) + " follows the flag");
  if (value > 255) return fault(number, valueColumn, "the flag is more than 255 (&hFF)");
  if (!line.lineFeed) return fault(number, column, "the flag line has no line feed at its end");
  record.flag = static_cast<std::uint8_t>(value);
  return std::nullopt;
}

std::optional<TextFault> readRow(const Line& line, int number, int y, LevelRecord& record) {
  const std::string_view content = line.content;
  int x = 0;
  for (std::size_t i = 0; i < content.size(); ++x) {
    const std::string_view character = content.substr(i, characterLength(content, i));
    if (x == RECORD_COLUMNS) return fault(number, x + 1, "the row has more than 32 cells");
    if (!isCell(character)) return fault(number, x + 1, describe(character) + " is not a cell ('.' or '#')");
    record.setCell(x, y, character != EMPTY_CELL);
    i += character.size();
  }
  if (x == 0) return fault(number, 1, "the row is empty; a row has 32 cells");
  if (x < RECORD_COLUMNS) return fault(number, x + 1, "the row has " + counted(x, "cell") + ", not 32");
  if (!line.lineFeed) return fault(number, x + 1, "the row has no line feed at its end");
  return std::nullopt;
}

}  // namespace

std::string flagText(std::uint8_t flag) {
  char text[8];
  std::snprintf(text, sizeof text, "&h%X", static_cast<unsigned>(flag));
  return text;
}

std::string levelText(const LevelRecord& record) {
  std::string text = std::string(FLAG_WORD) + " " + flagText(record.flag) + "\n";
  for (int y = 0; y < RECORD_ROWS; ++y) {
    for (int x = 0; x < RECORD_COLUMNS; ++x) text += record.cell(x, y) ? SET_CELL : EMPTY_CELL;
    text += '\n';
  }
  return text;
}

LevelReading readLevelText(std::string_view text) {
  LevelReading reading;
  const auto refuse = [&reading](std::optional<TextFault> found) {
    reading.fault = std::move(found);
    return reading;
  };
  if (text.empty()) return refuse(fault(1, 1, "the text is empty"));

  LineReader lines(text);
  int y = 0;
  const Line first = lines.read();
  if (first.content.starts_with(FLAG_WORD)) {
    if (auto found = readFlag(first, 1, reading.record)) return refuse(found);
  } else {
    // Without a flag line the text starts with the first row.
    if (first.content.empty() || !isCell(first.content.substr(0, characterLength(first.content, 0)))) {
      return refuse(fault(1, 1, "the first line is neither 'flag &hXX' nor a row of cells"));
    }
    if (auto found = readRow(first, 1, y++, reading.record)) return refuse(found);
  }
  for (; y < RECORD_ROWS; ++y) {
    if (lines.atEnd()) {
      return refuse(fault(lines.number() + 1, 1, "the text ends after " + counted(y, "row") + ", not 22"));
    }
    const Line line = lines.read();
    if (auto found = readRow(line, lines.number(), y, reading.record)) return refuse(found);
  }
  // One empty line may follow the last row, nothing else.
  if (lines.atEnd()) return reading;
  const Line extra = lines.read();
  if (!extra.content.empty() || !extra.lineFeed) return refuse(fault(lines.number(), 1, "text follows the last row"));
  if (lines.atEnd()) return reading;
  const Line more = lines.read();
  return refuse(fault(lines.number(), 1,
                      more.content.empty() ? "a second empty line follows the last row" : "text follows the last row"));
}

std::string faultText(std::string_view source, const TextFault& fault) {
  return std::string(source) + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.what;
}

}  // namespace levels_tool
