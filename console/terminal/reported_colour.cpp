/*
 * Parses both colour reports into three components on a common 16-bit scale and compares the
 * numbers, falling back to the raw text when neither parses.
 */
#include "console/terminal/reported_colour.h"

#include <array>
#include <cstdint>
#include <optional>

namespace console {

namespace {

using Rgb = std::array<std::uint32_t, 3>;

std::optional<std::uint32_t> hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// One component of one to four digits, scaled to 0-65535 and rounded:
// "f" and "ffff" are both full.
std::optional<std::uint32_t> component(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    const auto digit = hexDigit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  const std::uint32_t largest = (1u << (4 * digits.size())) - 1;
  // Adding half the divisor rounds to nearest: "88" gives (136 * 65535 + 127) / 255 = 34952, the
  // same as "8888". Four digits at most keep the product within 32 bits.
  return (value * 65535 + largest / 2) / largest;
}

std::optional<Rgb> rgbOf(std::string_view text) {
  constexpr std::string_view PREFIX = "rgb:";
  if (text.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
  text.remove_prefix(PREFIX.size());
  Rgb rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const std::size_t slash = text.find('/');
    const bool last = i + 1 == rgb.size();
    // A slash must follow the first two components and not the third, so "rgb:ff/88" and a fourth
    // component are both refused.
    if (last != (slash == std::string_view::npos)) return std::nullopt;
    const auto value = component(text.substr(0, slash));
    if (!value) return std::nullopt;
    rgb[i] = *value;
    if (!last) text.remove_prefix(slash + 1);
  }
  return rgb;
}

}  // namespace

bool sameReportedColour(std::string_view a, std::string_view b) {
  const auto first = rgbOf(a), second = rgbOf(b);
  if (first && second) return *first == *second;
  // A parsed colour never equals unparsed text; two unparsed texts must match exactly, case
  // included.
  return !first && !second && a == b;
}

}  // namespace console
