#include "tools/levels/store/levels_failure.h"

#include <cstring>

namespace levels_tool {

// The program never sets a locale, so these are the C library's English texts.
std::string systemText(int error) { return std::strerror(error); }

}  // namespace levels_tool
