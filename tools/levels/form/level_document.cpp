#include "tools/levels/form/level_document.h"

#include "tools/levels/form/level_text.h"

namespace levels_tool {

std::string levelBlock(int level, const LevelRecord& record) {
  return std::string(LEVEL_WORD) + " " + std::to_string(level) + "\n" + levelText(record);
}

DocumentReading readLevelDocument(std::string_view text) {
  TextReader reader(TextReader::Form::Document);
  reader.read(text);
  reader.finish();
  return std::move(reader.reading());
}

bool isLevelDocument(std::string_view text) {
  TextReader reader;
  reader.read(text);
  reader.finish();
  return reader.form() == TextReader::Form::Document;
}

}  // namespace levels_tool
