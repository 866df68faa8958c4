#pragma once
// The entry being typed: its text, the entry cursor and the mode, and every
// edit the line editor's keys make on it. Pure: the screen follows through
// the index each edit reports.
#include <cstddef>
#include <string>

#include "console/prompt/entry_key.h"

namespace console {

inline constexpr std::size_t MAX_ENTRY = 255;

struct LineEntry {
  // No character changed: nothing to redraw.
  static constexpr std::size_t NO_CHANGE = static_cast<std::size_t>(-1);

  struct Outcome {
    std::size_t changed = NO_CHANGE;  // first index whose character changed
    bool refused = false;             // the edit did not fit: a beep
  };

  std::string text;
  std::size_t cursor = 0;
  bool insert = false;

  // The edit of one key (not Enter, Break or Beep, which the editor handles
  // itself); `typed` is the character of a Character key. Insert mode ends
  // for the keys that end it, whether or not the edit did anything.
  Outcome apply(EntryKey key, char typed = ' ');

  // Room for `count` characters typed from the cursor on.
  bool fits(std::size_t count) const;
  // A character as typed: over the one under the cursor in overwrite mode,
  // before it in insert mode. False when the entry is full.
  bool type(char c);

 private:
  Outcome edit(EntryKey key, char typed);
  bool isWordStart(std::size_t i) const;
};

// Whether a key takes the entry out of insert mode.
bool endsInsertMode(EntryKey key);

}  // namespace console
