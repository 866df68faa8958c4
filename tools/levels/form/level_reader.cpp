#include "tools/levels/form/level_reader.h"

#include <utility>

#include "tools/levels/form/conflict_markers.h"
#include "tools/levels/form/level_number.h"

namespace levels_tool {

namespace {

constexpr std::string_view NOT_A_HEAD = "a block of the document starts with a line 'level N'";

TextFault lineFault(const TextLine& line, std::string what) { return {line.number, 1, std::move(what)}; }

// Content past what is held is never read as a value.
TextFault tooLong(const TextLine& line) {
  return lineFault(line, "the line is longer than any line of a level's text (more than " + std::to_string(LINE_HELD) +
                             " bytes)");
}

// The number after `level` and blanks; a fault when it is no level.
std::optional<TextFault> readLevelLine(const TextLine& line, int& level) {
  std::string_view rest = line.content.substr(LEVEL_WORD.size());
  int column = static_cast<int>(LEVEL_WORD.size()) + 1;
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
    ++column;
  }
  if (rest.empty()) return TextFault{line.number, column, "the level line has no number"};
  if (const std::size_t blank = rest.find_first_of(" \t");
      blank != std::string_view::npos && isTrailingComment(rest.substr(blank))) {
    rest = rest.substr(0, blank);
  }
  const std::optional<int> number = parseLevelNumber(rest);
  if (!number) {
    return TextFault{line.number, column,
                     "'" + std::string(rest) + "' is not a level (a whole number from " + std::to_string(LOWEST_LEVEL) +
                         " to " + std::to_string(HIGHEST_LEVEL) + ")"};
  }
  level = *number;
  return std::nullopt;
}

}  // namespace

LevelReader::LevelReader(Form form) : form_(form), state_(form == Form::Document ? State::Gap : State::FirstLine) {
  if (form == Form::Document) firstLine_.assign(static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1), 0);
  started_ = form == Form::Level;
  block_.line = 1;  // a level's text: its block starts at its start
}

void LevelReader::line(const TextLine& line) {
  if (state_ != State::Resync && state_ != State::Done) {
    if (auto marker = conflictMarkerFault(line)) return fail(*marker, &line);
  }
  switch (state_) {
    case State::Gap:
      return gap(line);
    case State::Head:
      return head(line);
    case State::FirstLine:
      if (!isComment(line)) firstLine(line);
      return;
    case State::Rows:
      if (!isComment(line)) row(line);
      return;
    case State::EmptyRow:
      // What follows an empty line where a row belongs tells what it is.
      if (isComment(line)) return;
      if (isLevelLine(line)) return fail({emptyLine_, 1, "the block has " + counted(rows_, "row") + ", not 22"}, &line);
      return fail({emptyLine_, 1, "the row is empty; a row has 32 cells"}, &line);
    case State::AfterRows:
      return afterRows(line);
    case State::Resync:
      if (isLevelLine(line) && line.number >= resyncFrom_) head(line);
      return;
    case State::Done:
      return;
  }
}

void LevelReader::head(const TextLine& line) {
  started_ = true;
  block_ = {0, line.number, {}};
  rows_ = 0;
  std::optional<TextFault> found;
  if (!isLevelLine(line)) {
    found = lineFault(line, std::string(NOT_A_HEAD));
  } else if (line.cut) {
    found = tooLong(line);
  } else {
    found = readLevelLine(line, block_.level);
  }
  // On from the line after the head.
  if (found) return fail(*found);
  state_ = State::FirstLine;
}

void LevelReader::firstLine(const TextLine& line) {
  if (isLevelLine(line)) {
    return fail(form_ == Form::Document
                    ? lineFault(line, "the block has 0 rows, not 22")
                    : lineFault(line, "a 'level' line starts a document of levels; import it without a level"),
                &line);
  }
  if (startsFlagLine(line)) {
    if (line.cut) return fail(tooLong(line), &line);
    if (auto found = readFlagLine(line, block_.record)) return fail(*found, &line);
    state_ = State::Rows;
    return;
  }
  // Without a flag line the level starts with its first row.
  if (!startsWithCell(line)) return fail(lineFault(line, "the first line is neither 'flag &hXX' nor a row of cells"), &line);
  state_ = State::Rows;
  row(line);
}

void LevelReader::row(const TextLine& line) {
  if (isLevelLine(line)) return fail(lineFault(line, "the block has " + counted(rows_, "row") + ", not 22"), &line);
  if (line.content.empty()) {
    emptyLine_ = line.number;
    state_ = State::EmptyRow;
    return;
  }
  if (line.cut) return fail(tooLong(line), &line);
  if (auto found = readRow(line, rows_, block_.record)) return fail(*found, &line);
  if (++rows_ == RECORD_ROWS) state_ = State::AfterRows;
}

void LevelReader::afterRows(const TextLine& line) {
  if (!isComment(line) && line.cut) return fail(tooLong(line), &line);
  if (!isComment(line) && isRowOfCells(line)) return fail(lineFault(line, "the block has more than 22 rows"), &line);
  if (auto found = claim()) return fail(*found, &line);
  state_ = State::Gap;
  gapEmpty_ = false;
  gap(line);
}

void LevelReader::gap(const TextLine& line) {
  // Comments and at most one empty line in a row, before the first block
  // and after each.
  if (isComment(line)) {
    gapEmpty_ = false;
    return;
  }
  if (line.content.empty()) {
    if (gapEmpty_) {
      const TextFault second = lineFault(line, "a second empty line follows the last row");
      if (!started_) {
        // Before any block: told, and the line read as the block it stands for.
        reading_.faults.push_back(second);
        anyFault_ = true;
        started_ = true;
        return head(line);
      }
      return fail(second, &line);
    }
    gapEmpty_ = true;
    return;
  }
  if (!started_) {
    started_ = true;
    return head(line);
  }
  if (form_ == Form::Level) return fail(lineFault(line, "text follows the last row"));
  if (!isLevelLine(line)) {
    return fail(lineFault(line, "text follows the last row; a block starts with a line 'level N'"), &line);
  }
  take();
  head(line);
}

void LevelReader::fail(TextFault fault, const TextLine* current) {
  reading_.faults.push_back(std::move(fault));
  anyFault_ = true;
  started_ = true;
  if (form_ == Form::Level) {
    state_ = State::Done;
    return;
  }
  state_ = State::Resync;
  resyncFrom_ = reading_.faults.back().line;
  // The line that showed the fault may start the next block itself.
  if (current != nullptr) line(*current);
}

std::optional<TextFault> LevelReader::claim() {
  if (form_ != Form::Document) return std::nullopt;
  int& at = firstLine_[static_cast<std::size_t>(block_.level - LOWEST_LEVEL)];
  if (at == 0) {
    // The level is the block's from here, even should its gap be refused.
    at = block_.line;
    return std::nullopt;
  }
  return TextFault{block_.line, 1, "level " + std::to_string(block_.level) + " is already at line " + std::to_string(at)};
}

void LevelReader::take() {
  anyLevel_ = true;
  reading_.blocks.push_back(block_);
  state_ = State::Done;
}

void LevelReader::finish(int line, int column, bool empty, bool outsideBytes) {
  const auto ends = [&](int rows) { return TextFault{line, column, "the text ends after " + counted(rows, "row") + ", not 22"}; };
  switch (state_) {
    case State::FirstLine:
      if (form_ == Form::Level && empty) {
        fail({1, 1, "the text is empty"});
      } else {
        fail(ends(0));
      }
      break;
    case State::Rows:
      fail(ends(rows_));
      break;
    case State::EmptyRow:
      fail({emptyLine_, 1, "the text ends after " + counted(rows_, "row") + ", not 22"});
      break;
    case State::AfterRows:
      if (auto found = claim()) {
        fail(*found);
      } else {
        take();
      }
      break;
    case State::Gap:
      if (started_) take();
      break;
    case State::Head:
    case State::Resync:
    case State::Done:
      break;
  }
  state_ = State::Done;
  if (form_ == Form::Document && !anyLevel_ && !anyFault_ && !outsideBytes) {
    reading_.faults.push_back({1, 1, "the document holds no level"});
  }
}

TextReader::TextReader(Form form) : form_(form) {
  if (form != Form::Level) document_ = std::make_unique<LevelReader>(LevelReader::Form::Document);
  if (form != Form::Document) level_ = std::make_unique<LevelReader>(LevelReader::Form::Level);
}

void TextReader::read(std::string_view bytes) {
  lines_.add(bytes);
  TextLine each;
  while (lines_.next(each)) line(each);
}

void TextReader::line(const TextLine& each) {
  endLine_ = each.number + 1;
  endColumn_ = 1;
  if (isByteLine(each.content)) {
    anyByteLine_ = true;
    ByteLineReading found = readByteLine(each);
    if (found.fault) {
      bytes_.faults.push_back(std::move(*found.fault));
    } else {
      bytes_.runs.push_back(std::move(found.run));
    }
  }
  if (form_ == Form::Undecided && !isComment(each) && !each.content.empty()) {
    form_ = isLevelLine(each) ? Form::Document : Form::Level;
    (form_ == Form::Document ? level_ : document_).reset();
  }
  if (document_) document_->line(each);
  if (level_) level_->line(each);
}

void TextReader::finish() {
  TextLine each;
  if (lines_.last(each)) {
    line(each);
    endLine_ = each.number;
    endColumn_ = columnsOf(each) + 1;
  }
  // A text of comments alone is a level's to be told what it lacks; one
  // that holds the bytes outside the records is the text conversion of a
  // file too short for any level, a document of none.
  if (form_ == Form::Undecided) {
    form_ = anyByteLine_ ? Form::Document : Form::Level;
    (anyByteLine_ ? level_ : document_).reset();
  }
  (form_ == Form::Document ? document_ : level_)->finish(endLine_, endColumn_, !lines_.anyByte(), anyByteLine_);
}

DocumentReading& TextReader::reading() {
  if (form_ == Form::Undecided) return none_;
  DocumentReading& found = (form_ == Form::Document ? document_ : level_)->reading();
  for (ByteRun& run : bytes_.runs) found.bytes.runs.push_back(std::move(run));
  for (TextFault& fault : bytes_.faults) found.bytes.faults.push_back(std::move(fault));
  bytes_ = {};
  return found;
}

LevelReading readLevelText(std::string_view text) {
  TextReader reader(TextReader::Form::Level);
  reader.read(text);
  reader.finish();
  const DocumentReading& found = reader.reading();
  LevelReading reading;
  if (!found.faults.empty()) {
    reading.fault = found.faults.front();
  } else {
    reading.record = found.blocks.front().record;
  }
  return reading;
}

}  // namespace levels_tool
