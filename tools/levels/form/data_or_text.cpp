#include "tools/levels/form/data_or_text.h"

namespace levels_tool {

bool startsAsDataFile(std::string_view start) {
  return start.substr(0, SNIFFED_BYTES).find('\0') != std::string_view::npos;
}

}  // namespace levels_tool
