#pragma once
// A text given to the reader in pieces of `size` bytes, what it found
// taken after each, as an import reads a long text.
#include <string>

#include "tools/levels/form/level_reader.h"

inline levels_tool::DocumentReading readInPieces(const std::string& text, std::size_t size,
                                                 levels_tool::TextReader::Form form) {
  levels_tool::TextReader reader(form);
  levels_tool::DocumentReading all;
  const auto take = [&all, &reader] {
    for (const auto& block : reader.reading().blocks) all.blocks.push_back(block);
    for (const auto& fault : reader.reading().faults) all.faults.push_back(fault);
    reader.reading() = {};
  };
  for (std::size_t at = 0; at < text.size(); at += size) {
    reader.read(std::string_view(text).substr(at, size));
    take();
  }
  reader.finish();
  take();
  return all;
}
