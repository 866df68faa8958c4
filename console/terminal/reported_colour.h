#pragma once
// A colour as a terminal reports it (the answer to OSC 12 ; ?), compared as
// the colour it names: "rgb:ffff/8888/0000" and "rgb:ff/88/00" are one
// colour, each component of one to four hexadecimal digits scaled to 16
// bits. Anything else (a name) is compared as written. Pure.
#include <string_view>

namespace console {

bool sameReportedColour(std::string_view a, std::string_view b);

}  // namespace console
