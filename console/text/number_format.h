#pragma once
// The console's printed number form and the rounding conversions of reals.
#include <cstdint>
#include <optional>
#include <string>

namespace console {

// The printed form of a single-precision value: sign position, at most seven
// significant digits in plain or exponent form, one trailing blank.
std::string formatNumber(float value);

// Upper-case hexadecimal digits without leading zeros.
std::string hexDigits(std::uint32_t value);

// Round to the nearest whole number, ties to the even one; nothing when the
// result does not fit (infinities and NaN never fit).
std::optional<std::int32_t> roundToInt32(double value);
std::optional<std::int16_t> roundToInt16(double value);

}  // namespace console
