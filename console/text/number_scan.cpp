#include "console/text/number_scan.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/text/digits.h"
#include "console/text/fixed_texts.h"
#include "console/text/number_format.h"

namespace console {

namespace {

// The number as written, before it meets its target.
struct Written {
  double value = 0.0;
  // At least one digit, no decimal point, no exponent: the only numbers a
  // "%" or "&" type character may follow.
  bool whole = false;
  // A hexadecimal or octal number whose digits did not fit 32 bits.
  bool tooWide = false;
  std::size_t end = 0;  // first character not taken
};

constexpr std::size_t SIGNIFICANT_DIGITS = 18;
// Far beyond any exponent a double can reach; keeps the sums below bounded.
constexpr long long EXPONENT_LIMIT = 100'000'000;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDecimalBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isTrailingBlank(char c) { return c == ' ' || c == '\t'; }

// An optional "+" or "-" at `pos`, taken; true for "-".
bool takeMinus(std::string_view entry, std::size_t& pos) {
  if (pos >= entry.size() || (entry[pos] != '+' && entry[pos] != '-')) return false;
  return entry[pos++] == '-';
}

// "&H", "&O" or "&": `pos` stands on the "&". No blanks anywhere inside.
Written readRadix(std::string_view entry, std::size_t pos) {
  Written number;
  ++pos;
  int base = 8;
  if (pos < entry.size() && upper(entry[pos]) == 'H') {
    base = 16;
    ++pos;
  } else if (pos < entry.size() && upper(entry[pos]) == 'O') {
    ++pos;
  }
  const bool negative = takeMinus(entry, pos);
  std::uint64_t bits = 0;
  bool anyDigit = false;
  while (pos < entry.size()) {
    const int digit = digitValue(entry[pos], base);
    if (digit < 0) break;
    anyDigit = true;
    bits = bits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    ++pos;
    // The scan stops right after the digit that no longer fits; later digits
    // are left as text after the number.
    if (bits > 0xFFFF'FFFFu) {
      number.tooWide = true;
      break;
    }
  }
  // The digits fill a 32-bit register, read as two's complement:
  // &HFFFFFFFF is -1, as &HFFFF is -1 in 16 bits.
  long long value = static_cast<long long>(bits & 0xFFFF'FFFFu);
  if (value > 0x7FFF'FFFF) value -= 0x1'0000'0000LL;
  if (negative) value = -value;
  number.value = static_cast<double>(value);
  number.whole = anyDigit && !number.tooWide;
  number.end = pos;
  return number;
}

// Blanks inside a decimal number, skipped wherever they stand.
void skipDecimalBlanks(std::string_view entry, std::size_t& pos) {
  while (pos < entry.size() && isDecimalBlank(entry[pos])) ++pos;
}

// An optional sign after blanks, taken; true for "-".
bool takeDecimalSign(std::string_view entry, std::size_t& pos) {
  skipDecimalBlanks(entry, pos);
  return takeMinus(entry, pos);
}

// The digits of a decimal number, with at most one point among them.
struct Mantissa {
  std::string kept;      // the significant digits kept, at most SIGNIFICANT_DIGITS
  long long scale = 0;   // value = kept * 10^(scale + exponent)
  bool anyDigit = false;
  bool point = false;
};

// Only the first 18 significant digits are kept; the rest shift the
// magnitude. A second point, or anything else, ends the digits; the blanks
// after them are taken.
Mantissa readMantissa(std::string_view entry, std::size_t& pos) {
  Mantissa mantissa;
  for (;;) {
    skipDecimalBlanks(entry, pos);
    if (pos >= entry.size()) break;
    const char c = entry[pos];
    if (isDigit(c)) {
      mantissa.anyDigit = true;
      const bool significant = !mantissa.kept.empty() || c != '0';
      if (significant && mantissa.kept.size() < SIGNIFICANT_DIGITS) {
        mantissa.kept += c;
        if (mantissa.point) --mantissa.scale;
      } else if (significant && !mantissa.point) {
        ++mantissa.scale;
      } else if (!significant && mantissa.point) {
        --mantissa.scale;
      }
      ++pos;
    } else if (c == '.' && !mantissa.point) {
      mantissa.point = true;
      ++pos;
    } else {
      break;
    }
  }
  return mantissa;
}

// "E" or "D", an optional sign and digits, blanks ignored, at `pos`;
// nothing when no exponent letter stands there. Its value stops growing at
// EXPONENT_LIMIT.
std::optional<long long> readExponent(std::string_view entry, std::size_t& pos) {
  if (pos >= entry.size() || (upper(entry[pos]) != 'E' && upper(entry[pos]) != 'D')) return std::nullopt;
  ++pos;
  const bool negative = takeDecimalSign(entry, pos);
  long long value = 0;
  for (;;) {
    skipDecimalBlanks(entry, pos);
    if (pos >= entry.size() || !isDigit(entry[pos])) break;
    if (value < EXPONENT_LIMIT) value = value * 10 + (entry[pos] - '0');
    ++pos;
  }
  return negative ? -value : value;
}

// The digits kept, times ten to the power, through strtod as an integer
// with an exponent, so the double is correctly rounded and no locale's
// decimal point is involved. Out of range gives infinity or a value towards
// 0; both are handled by the conversion, so errno is not needed.
double decimalValue(const Mantissa& mantissa, long long exponent) {
  long long power = mantissa.scale + exponent;
  if (power > EXPONENT_LIMIT) power = EXPONENT_LIMIT;
  if (power < -EXPONENT_LIMIT) power = -EXPONENT_LIMIT;
  char text[64];
  std::snprintf(text, sizeof text, "%se%lld", mantissa.kept.c_str(), power);
  return std::strtod(text, nullptr);
}

// Decimal, blanks ignored wherever they stand.
Written readDecimal(std::string_view entry, std::size_t pos) {
  Written number;
  const bool negative = takeDecimalSign(entry, pos);
  const Mantissa mantissa = readMantissa(entry, pos);
  skipDecimalBlanks(entry, pos);
  const std::optional<long long> exponent = readExponent(entry, pos);
  skipDecimalBlanks(entry, pos);
  if (!mantissa.kept.empty()) {
    number.value = decimalValue(mantissa, exponent.value_or(0));
    if (negative) number.value = -number.value;
  }
  number.whole = mantissa.anyDigit && !mantissa.point && !exponent;
  number.end = pos;
  return number;
}

// A single-precision value, or nothing when the magnitude is beyond the
// range. Doubles from FLT_MAX up to the midpoint towards 2^128 still round
// down to FLT_MAX; the midpoint itself rounds to even, which is infinity.
bool toReal(double value, float& result) {
  constexpr double FLOAT_OVERFLOW = 0x1.ffffffp+127;
  if (!std::isfinite(value) || std::fabs(value) >= FLOAT_OVERFLOW) return false;
  if (std::fabs(value) > FLT_MAX) {
    result = std::signbit(value) ? -FLT_MAX : FLT_MAX;
    return true;
  }
  result = static_cast<float>(value);  // nearest, ties to even
  return true;
}

}  // namespace

std::string_view failureText(ScanFailure failure) {
  switch (failure) {
    case ScanFailure::Overflow:
      return OVERFLOW_TEXT;
    case ScanFailure::TypeMismatch:
      return TYPE_MISMATCH_TEXT;
    case ScanFailure::None:
      break;
  }
  return {};
}

ScannedNumber scanNumber(std::string_view entry, NumberTarget target) {
  ScannedNumber result;
  std::size_t pos = 0;
  while (pos < entry.size() && isLeadingBlank(entry[pos])) ++pos;

  const bool radix = pos < entry.size() && entry[pos] == '&';
  Written number = radix ? readRadix(entry, pos) : readDecimal(entry, pos);
  pos = number.end;

  // Hexadecimal and octal values 0..65535 are 16-bit patterns, unless an "&"
  // type character asks for the 32-bit value.
  double reinterpreted = number.value;
  if (radix && number.value >= 32768.0 && number.value <= 65535.0) reinterpreted -= 65536.0;

  if (pos < entry.size()) {
    const char type = entry[pos];
    if (type == '!' || type == '#') {
      ++pos;
    } else if (type == '%') {
      if (!number.whole || reinterpreted < -32768.0 || reinterpreted > 32767.0) {
        result.failure = ScanFailure::TypeMismatch;
      }
      ++pos;
    } else if (type == '&') {
      if (!number.whole || number.value < -2147483648.0 || number.value > 2147483647.0) {
        result.failure = ScanFailure::TypeMismatch;
      }
      reinterpreted = number.value;
      ++pos;
    }
  }
  while (pos < entry.size() && isTrailingBlank(entry[pos])) ++pos;
  result.next = pos;
  if (result.failure != ScanFailure::None) return result;

  // A hexadecimal or octal number wider than 32 bits has no value in either
  // target: it fails as a number too large for it.
  if (number.tooWide) {
    result.failure = ScanFailure::Overflow;
    return result;
  }
  if (target == NumberTarget::Integer) {
    if (auto value = roundToInt16(reinterpreted)) {
      result.integer = *value;
    } else {
      result.failure = ScanFailure::Overflow;
    }
  } else if (!toReal(reinterpreted, result.real)) {
    result.failure = ScanFailure::Overflow;
  }
  return result;
}

}  // namespace console
