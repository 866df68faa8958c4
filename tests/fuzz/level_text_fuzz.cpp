// Arbitrary texts for import, raw and as edits of a valid level's text (a
// whole text is longer than the runs' inputs), alone and as a block of a
// document: a refused text names a place inside it, and an accepted one
// exports to a text that reads back as the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/levels/form/level_document.h"
#include "tools/levels/form/level_reader.h"
#include "tools/levels/form/level_text.h"

namespace {

void checkPlace(std::string_view text, const levels_tool::TextFault& fault) {
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (fault.line < 1 || static_cast<std::size_t>(fault.line) > lines) std::abort();
  if (fault.column < 1 || fault.what.empty()) std::abort();
}

void checkDocument(std::string_view text) {
  const levels_tool::DocumentReading reading = levels_tool::readLevelDocument(text);
  for (const auto& fault : reading.faults) checkPlace(text, fault);
  if (!reading.faults.empty()) return;
  std::string again;
  for (const auto& block : reading.blocks) again += levels_tool::levelBlock(block.level, block.record) + "\n";
  const levels_tool::DocumentReading back = levels_tool::readLevelDocument(again);
  if (!back.faults.empty() || back.blocks.size() != reading.blocks.size()) std::abort();
  for (std::size_t i = 0; i < back.blocks.size(); ++i) {
    if (back.blocks[i].level != reading.blocks[i].level || !(back.blocks[i].record == reading.blocks[i].record)) {
      std::abort();
    }
  }
}

void check(std::string_view text) {
  checkDocument(text);
  checkDocument("level 7\n" + std::string(text));
  const levels_tool::LevelReading reading = levels_tool::readLevelText(text);
  if (reading.fault) {
    checkPlace(text, *reading.fault);
    return;
  }
  const levels_tool::LevelReading again = levels_tool::readLevelText(levels_tool::levelText(reading.record));
  if (again.fault || !(again.record == reading.record)) std::abort();
}

// A valid text to edit: a few cells set, flag 3.
std::string baseText() {
  LevelRecord record;
  record.flag = 3;
  record.setCell(0, 0, true);
  record.setCell(13, 7, true);
  record.setCell(31, 21, true);
  return levels_tool::levelText(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input);
  if (size < 3) return 0;
  // Two bytes place the edit, the third says how: overwrite, insert, or cut
  // the text there and append the rest.
  static const std::string base = baseText();
  const std::size_t at = (std::size_t{data[0]} << 8 | data[1]) % (base.size() + 1);
  const std::string_view bytes = input.substr(3);
  std::string edited = base;
  switch (data[2] % 3) {
    case 0:
      edited.replace(at, bytes.size(), bytes);
      break;
    case 1:
      edited.insert(at, bytes);
      break;
    default:
      edited.resize(at);
      edited += bytes;
      break;
  }
  check(edited);
  return 0;
}
