#pragma once
// The line editor of prompted input: one entry typed and edited at the output
// position until Enter.
#include <cstddef>
#include <string>
#include <string_view>

#include "console/core/call_site.h"
#include "console/prompt/line_entry.h"

namespace console {

// Edits an entry shown from the output position and returns it when Enter is
// pressed, the output position then at the entry cursor's place. Ctrl+C ends
// the program (status 0); redirected input that ends first, or a keyboard
// terminal that hangs up, is the error stop "Input oltre la fine del file",
// reported at `where`.
std::string readEntry(console::CallSite where = console::CallSite::current());

}  // namespace console
