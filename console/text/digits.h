#pragma once
// The value of one digit of a number written in base 8, 10 or 16.
namespace console {

// 0-9, then A-F or a-f for 10-15; -1 for a character that is no digit of
// `base`.
constexpr int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

}  // namespace console
