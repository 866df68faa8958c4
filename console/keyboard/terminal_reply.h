#pragma once
// The terminal's answers to the program's own questions, told apart from
// keys: they arrive on the keyboard's input like keys, but no key sends them.
//
//   ESC P 1 $ r 2 SP q ESC \     a status report (DECRPSS), here of the cursor style
//   ESC [ ? 1 ; 2 c              the primary device attributes (DA1)
//   ESC [ ? 1036 ; 2 $ y         a private mode's state (DECRPM)
//   ESC ] 12 ; rgb:ff/88/00 BEL  the text cursor's colour (or ST for BEL)
//
// Pure: bytes in, the reply and its length out.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console {

struct TerminalReply {
  enum class Kind { StatusString, DeviceAttributes, ModeState, CursorColour };
  Kind kind = Kind::DeviceAttributes;
  // StatusString: what the terminal reported ("2 q" for a steady block
  // cursor); empty when it did not understand the request. CursorColour:
  // the colour as reported ("rgb:ffff/8888/0000").
  std::string status;
  // ModeState: the mode's number and its state: 0 not recognised, 1 set,
  // 2 reset, 3 permanently set, 4 permanently reset.
  int mode = 0;
  int state = 0;

  // The cursor style (0-6) a status report about DECSCUSR gives, if that is
  // what it is.
  std::optional<int> cursorStyle() const;
};

struct ReplyScan {
  enum class Result {
    NotAReply,   // the bytes start with something else: a key, or nothing known
    Incomplete,  // the start of a reply: wait for the rest
    Complete,
  };
  Result result = Result::NotAReply;
  std::size_t length = 0;  // bytes the reply takes (Complete)
  TerminalReply reply;
};

// Looks at the bytes from an ESC on.
ReplyScan scanReply(std::string_view bytes);

}  // namespace console
