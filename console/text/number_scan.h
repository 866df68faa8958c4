#pragma once
// Reading one typed number out of an entry and converting it to the type the
// caller asked for. A pure function: no console, no state.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

enum class NumberTarget : std::uint8_t { Real, Integer };

enum class ScanFailure : std::uint8_t {
  None,
  Overflow,      // the value does not fit the target
  TypeMismatch,  // a type character the number does not satisfy
};

// The text shown for a failure; empty for ScanFailure::None.
std::string_view failureText(ScanFailure failure);

struct ScannedNumber {
  ScanFailure failure = ScanFailure::None;
  float real = 0.0f;         // the value when the target is Real
  std::int16_t integer = 0;  // the value when the target is Integer
  // Index of the first character after the number and its type character,
  // blanks (space, tab) skipped; entry.size() when nothing follows.
  std::size_t next = 0;
};

// Decimal (blanks inside ignored, E or D exponent), "&H" hexadecimal, "&O" or
// "&" octal, each with an optional type character ! # % &.
ScannedNumber scanNumber(std::string_view entry, NumberTarget target);

}  // namespace console
