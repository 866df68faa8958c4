#include "console/text/number_format.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace console {

namespace {

// Digits of a positive finite value rounded to seven significant digits, an
// eighth digit of 5 or more rounding up (away from zero), trailing zeros
// dropped. `exponent` is the power of ten of the last digit kept.
void sevenDigits(double magnitude, std::string& digits, int& exponent) {
  // glibc prints the exact binary value; 60 fractional digits hold every
  // digit a float can carry that matters for the eighth.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.60e", magnitude);
  std::string all;
  all += buffer[0];
  const char* p = buffer + 2;  // skip the first digit and the point
  while (*p >= '0' && *p <= '9') all += *p++;
  const int leadingPower = std::atoi(p + 1);  // after the 'e'

  std::string kept = all.substr(0, 7);
  exponent = leadingPower - 6;
  if (all[7] >= '5') {
    int i = 6;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      kept = "1000000";  // 9999999.5 becomes 10000000
      ++exponent;
    }
  }
  while (kept.size() > 1 && kept.back() == '0') {
    kept.pop_back();
    ++exponent;
  }
  digits = kept;
}

}  // namespace

std::string formatNumber(float value) {
  std::string out = std::signbit(value) && value != 0.0f ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (std::isnan(magnitude)) return out + "NaN ";
  if (std::isinf(magnitude)) return out + "Inf ";
  if (magnitude == 0.0) return out + "0 ";

  std::string digits;
  int e = 0;
  sevenDigits(magnitude, digits, e);
  const int n = static_cast<int>(digits.size());

  if (e >= -7 && e <= 7 && e + n <= 7) {
    if (e >= 0) {
      out += digits;
      out.append(static_cast<std::size_t>(e), '0');
    } else if (e + n > 0) {
      out += digits.substr(0, static_cast<std::size_t>(e + n));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(e + n));
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-(e + n)), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    const int power = e + n - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
    out += exponent;
  }
  out += ' ';
  return out;
}

std::string hexDigits(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(value));
  return buffer;
}

std::optional<std::int32_t> roundToInt32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::nearbyint(value);  // default mode: ties to even
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<std::int16_t> roundToInt16(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::nearbyint(value);
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace console
