#pragma once
// Prompted number input: a prompt at the output position, an entry typed and
// edited, asked for again until it holds exactly one acceptable number.
#include <cstdint>
#include <string_view>

#include "console/core/call_site.h"
#include "console/prompt/line_editor.h"

// A single-precision real.
float inputNumber(std::string_view prompt, console::CallSite where = console::CallSite::current());
// A 16-bit signed integer.
std::int16_t inputInteger(std::string_view prompt,
                          console::CallSite where = console::CallSite::current());
