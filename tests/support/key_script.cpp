/*
 * Builds extended keys as two-byte strings, NUL first.
 */
#include "key_script.h"

namespace keys {

std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

}  // namespace keys

std::deque<std::string> keyScript(std::initializer_list<std::string_view> parts) {
  // Without the explicit template argument this overload would call itself.
  return keyScript<std::initializer_list<std::string_view>>(parts);
}
