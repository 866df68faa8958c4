/*
 * Writes a level record as text and reads it back one line at a time, the caller choosing which
 * reader each line goes to. The readers fill the caller's record and return either nothing or a
 * fault with its line and column. A row is first tried as 32 plain cells; whatever fails that is
 * read character by character, which also takes the full block and finds the column of a fault.
 * The line tests only look at a line, so a caller can tell what it is before reading it.
 */
#include "tools/levels/form/level_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/text/cp437.h"
#include "console/text/digits.h"
#include "console/text/number_format.h"

namespace levels_tool {

namespace {

constexpr std::string_view FLAG_WORD = "flag";
constexpr std::string_view EMPTY_CELL = ".";
constexpr std::string_view SET_CELL = "#";

// How the editor's screen shows a set cell, in UTF-8.
std::string_view fullBlock() { return console::cp437::glyph(console::cp437::FULL_BLOCK); }

// A character as a message names it.
std::string describe(std::string_view character) {
  // More than one byte means a multi-byte UTF-8 character, which is quoted whole. The single bytes
  // below are named in words or in hexadecimal when they would not show in a message. The argument
  // must not be empty, as its first byte is read.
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

// Takes one whole character, not a byte: the full block is several bytes long in UTF-8 and matches
// only when compared as a unit.
bool isCell(std::string_view character) {
  return character == EMPTY_CELL || character == SET_CELL || character == fullBlock();
}

std::optional<TextFault> fault(int line, int column, std::string what) {
  return TextFault{line, column, std::move(what)};
}

}  // namespace

std::string counted(int n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

// `flag`, blanks or tabs, then &hXX (hexadecimal, any case, leading zeros
// allowed) or a decimal number, up to 255.
std::optional<TextFault> readFlagLine(const TextLine& line, LevelRecord& record) {
  // The line must have passed startsFlagLine(): on content shorter than the word, substr() throws.
  std::string_view rest = line.content.substr(FLAG_WORD.size());
  // Columns are 1-based and move along with every character taken from rest. In 'flag &h3' the
  // column is 5 after the word, 6 at the value and 8 at its first digit.
  int column = static_cast<int>(FLAG_WORD.size()) + 1;
  if (!rest.empty() && !isBlank(rest.front())) {
    return fault(line.number, column, "a blank and a value belong after 'flag', as in 'flag &h3'");
  }
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
    ++column;
  }
  if (rest.empty()) return fault(line.number, column, "the flag line has no value");
  // Kept because column moves on past the digits, while a value that is too large is reported
  // where it starts.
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
    // For &h1FF the value goes 1, 31, then 511 cut to 256. From 256 on, any further digit gives
    // 256 again, so a long number can neither overflow nor wrap back into range.
    value = std::min(value * static_cast<unsigned>(base) + digit, 256u);
    rest.remove_prefix(1);
  }
  if (digits == 0) {
    return fault(line.number, column,
                 hexadecimal ? "no hexadecimal digit after '&h'" : "the flag is not a number such as &h3 or 3");
  }
  if (!rest.empty() && !isTrailingComment(rest)) {
    // Only text set apart by a blank gets the hint, since it may be a comment written without the
    // blank after its '#'. The blanks are skipped so that the fault names the character behind
    // them, at its own column.
    std::string hint;
    if (isBlank(rest.front())) {
      while (!rest.empty() && isBlank(rest.front())) {
        rest.remove_prefix(1);
        ++column;
      }
      hint = " (a comment after it starts with '# ')";
    }
    return fault(line.number, column, describe(rest.substr(0, characterLength(rest, 0))) + " follows the flag" + hint);
  }
  // Tested after the rest of the line, so a stray character behind a number that is too large is
  // the fault reported. The record is written only once every test has passed.
  if (value > 255) return fault(line.number, valueColumn, "the flag is more than 255 (&hFF)");
  record.flag = static_cast<std::uint8_t>(value);
  return std::nullopt;
}

bool isRowOfCells(const TextLine& line) {
  const std::string_view content = line.content;
  // Steps by whole characters, so a full block counts as one cell. Empty content passes the loop
  // untested and is refused by the return below.
  for (std::size_t i = 0; i < content.size(); i += characterLength(content, i)) {
    if (!isCell(content.substr(i, characterLength(content, i)))) return false;
  }
  return !content.empty();
}

namespace {

// A row of exactly 32 '.' and '#', as export writes it, read eight cells
// (one bitmap byte) at a time: a whole file's document has two million
// rows. False, the record untouched, for anything else, which the general
// reading then takes or refuses.
bool readPlainRow(std::string_view content, int y, LevelRecord& record) {
  if (content.size() != static_cast<std::size_t>(RECORD_COLUMNS)) return false;
  // Masks, not branches: set and empty cells come in no order to predict.
  unsigned other = 0;
  // A character adds 1 only when it differs from both '.' and '#', so the sum of ORs stays 0
  // exactly for a plain row. Nothing is written before this is known.
  for (char c : content) other |= static_cast<unsigned>(c != EMPTY_CELL[0]) & static_cast<unsigned>(c != SET_CELL[0]);
  if (other != 0) return false;
  // The bit of each cell of a byte, the byte's first cell at a multiple of 8.
  static const auto BITS = [] {
    std::array<std::uint8_t, 8> bits{};
    for (int k = 0; k < 8; ++k) bits[static_cast<std::size_t>(k)] = bitmapBitOf(k);
    return bits;
  }();
  // The row's first cell is a multiple of 8, as a row is 32 cells, so each group of eight fills
  // one bitmap byte.
  const int first = cellNumber(0, y);
  for (int group = 0; group < RECORD_COLUMNS / 8; ++group) {
    std::uint8_t byte = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      const unsigned set = content[static_cast<std::size_t>(group * 8) + k] == SET_CELL[0];
      // 0u - 1 is all ones and keeps the cell's bit; 0u - 0 is zero and drops it.
      byte = static_cast<std::uint8_t>(byte | (BITS[k] & (0u - set)));
    }
    // Bits are only added here, so the row's cells must be empty in the record beforehand.
    record.bitmap[bitmapByteOf(first + group * 8)] |= byte;
  }
  return true;
}

}  // namespace

std::optional<TextFault> readRow(const TextLine& line, int y, LevelRecord& record) {
  const std::string_view content = line.content;
  if (readPlainRow(content, y, record)) return std::nullopt;
  int x = 0;
  for (std::size_t i = 0; i < content.size(); ++x) {
    const std::string_view character = content.substr(i, characterLength(content, i));
    // Tested before the character itself, so a 33rd character of whatever kind is reported as one
    // cell too many, at column 33.
    if (x == RECORD_COLUMNS) return fault(line.number, x + 1, "the row has more than 32 cells");
    if (!isCell(character)) return fault(line.number, x + 1, describe(character) + " is not a cell ('.' or '#')");
    // Cells are set as they are read, so after a fault the record holds the part of the row before
    // it.
    record.setCell(x, y, character != EMPTY_CELL);
    i += character.size();
  }
  if (x == 0) return fault(line.number, 1, "the row is empty; a row has 32 cells");
  // The column is the first missing cell: a row of 30 is faulted at column 31.
  if (x < RECORD_COLUMNS) return fault(line.number, x + 1, "the row has " + counted(x, "cell") + ", not 32");
  return std::nullopt;
}

std::string flagText(std::uint8_t flag) { return "&h" + console::hexDigits(flag); }

std::string levelText(const LevelRecord& record) {
  std::string text = std::string(FLAG_WORD) + " " + flagText(record.flag) + "\n";
  for (int y = 0; y < RECORD_ROWS; ++y) {
    for (int x = 0; x < RECORD_COLUMNS; ++x) text += record.cell(x, y) ? SET_CELL : EMPTY_CELL;
    text += '\n';
  }
  return text;
}

std::string faultText(std::string_view source, const TextFault& fault) {
  return std::string(source) + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.what;
}

// Tests the prefix alone, so 'flagged' passes as well and readFlagLine() then refuses it for
// lacking a blank.
bool startsFlagLine(const TextLine& line) { return line.content.starts_with(FLAG_WORD); }

bool startsWithCell(const TextLine& line) {
  return !line.content.empty() && isCell(line.content.substr(0, characterLength(line.content, 0)));
}

// The '#' of a comment would count here as a set cell, so comment lines must be passed over before
// asking.
bool opensLevelText(const TextLine& line) {
  return startsWithWord(line, LEVEL_WORD) || startsWithWord(line, FLAG_WORD) || line.content.starts_with(EMPTY_CELL) ||
         line.content.starts_with(SET_CELL) || line.content.starts_with(fullBlock());
}

}  // namespace levels_tool
