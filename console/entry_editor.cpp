#include "console/entry_editor.h"

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "console/entry_keys.h"
#include "console/entry_layout.h"
#include "console/program_exit.h"

namespace console {

namespace {

constexpr std::size_t NO_CHANGE = static_cast<std::size_t>(-1);
constexpr std::size_t TAB_STOP = 8;

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The entry, its cursor and the mode; every operation tells the first index
// whose character changed (NO_CHANGE if none) so the screen can follow.
struct Entry {
  std::string text;
  std::size_t cursor = 0;
  bool insert = false;

  bool isWordStart(std::size_t i) const {
    return isWordCharacter(text[i]) && (i == 0 || !isWordCharacter(text[i - 1]));
  }

  // Room for `count` characters typed from the cursor on.
  bool fits(std::size_t count) const {
    const std::size_t length =
        insert ? text.size() + count : std::max(text.size(), cursor + count);
    return length <= MAX_ENTRY;
  }

  // A character as typed: over the one under the cursor in overwrite mode,
  // before it in insert mode. False when the entry is full.
  bool type(char c) {
    if (!fits(1)) return false;
    if (!insert && cursor < text.size()) {
      text[cursor] = c;
    } else {
      text.insert(cursor, 1, c);
    }
    ++cursor;
    return true;
  }

  std::size_t backspace() {
    if (text.empty()) return NO_CHANGE;
    if (cursor > 0) --cursor;
    text.erase(cursor, 1);
    return cursor;
  }

  std::size_t del() {
    if (cursor >= text.size()) return NO_CHANGE;
    text.erase(cursor, 1);
    return cursor;
  }

  void wordLeft() {
    while (cursor > 0) {
      --cursor;
      if (isWordStart(cursor)) return;
    }
  }

  void wordRight() {
    while (cursor < text.size()) {
      ++cursor;
      if (cursor < text.size() && isWordStart(cursor)) return;
    }
  }
};

[[noreturn]] void interrupt() {
  // Keys typed ahead of the break must not reach whatever reads next.
  device().discardTypeahead();
  reportText(BREAK_TEXT);
  finishStop(EXIT_NORMAL);
}

}  // namespace

std::string readEntry(console::CallSite where) {
  Screen& shown = screen();
  EntryLayout layout(shown);
  Entry entry;

  for (;;) {
    const EntryLayout::Place at = layout.place(entry.cursor);
    shown.setPosition(at.row, at.column);
    showTextCursor(entry.insert ? CursorShape::Block : CursorShape::Underline);
    const std::optional<Text> key = waitKey();
    hideTextCursor();
    if (!key) errorStop(END_OF_INPUT, where);

    const std::size_t before = entry.cursor;
    std::size_t changed = NO_CHANGE;
    switch (entryKey(*key)) {
      case EntryKey::Character:
        if (entry.type((*key)[0])) {
          changed = before;
        } else {
          beep();
        }
        break;
      case EntryKey::Enter:
        return std::move(entry.text);
      case EntryKey::Backspace:
        changed = entry.backspace();
        break;
      case EntryKey::Delete:
        changed = entry.del();
        break;
      case EntryKey::Left:
        if (entry.cursor > 0) --entry.cursor;
        entry.insert = false;
        break;
      case EntryKey::Right:
        if (entry.cursor < entry.text.size()) {
          ++entry.cursor;
        } else if (entry.type(' ')) {
          changed = before;
        } else {
          beep();
        }
        entry.insert = false;
        break;
      case EntryKey::Home:
        entry.cursor = 0;
        entry.insert = false;
        break;
      case EntryKey::End:
        entry.cursor = entry.text.size();
        entry.insert = false;
        break;
      case EntryKey::WordLeft:
        entry.wordLeft();
        entry.insert = false;
        break;
      case EntryKey::WordRight:
        entry.wordRight();
        entry.insert = false;
        break;
      case EntryKey::DeleteToEnd:
        if (entry.cursor < entry.text.size()) {
          entry.text.resize(entry.cursor);
          changed = entry.cursor;
        }
        entry.insert = false;
        break;
      case EntryKey::Clear:
        entry.text.clear();
        entry.cursor = 0;
        entry.insert = false;
        changed = 0;
        break;
      case EntryKey::ToggleInsert:
        entry.insert = !entry.insert;
        break;
      case EntryKey::Tab: {
        // Blanks up to the next multiple of 8 from the entry's start, all of
        // them or none.
        const std::size_t blanks = TAB_STOP - entry.cursor % TAB_STOP;
        if (entry.fits(blanks)) {
          for (std::size_t i = 0; i < blanks; ++i) entry.type(' ');
          changed = before;
        } else {
          beep();
        }
        break;
      }
      case EntryKey::LeaveInsert:
        entry.insert = false;
        break;
      case EntryKey::Break:
        interrupt();  // at the entry cursor's place, where the position stands
      case EntryKey::Beep:
        beep();
        break;
      case EntryKey::Nothing:
        break;
    }
    if (changed != NO_CHANGE) layout.draw(entry.text, changed);
  }
}

}  // namespace console
