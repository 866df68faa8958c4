/*
 * Applies one editing key at a time to an entry's text, cursor and insert flag. apply() passes the
 * key to edit(), which changes the state and reports where redrawing must start or that the key
 * was refused, then drops insert mode for the keys that end it. Typed characters, Tab and Right at
 * the end share type(), which keeps the text within MAX_ENTRY.
 */
#include "console/prompt/line_entry.h"

#include <algorithm>

namespace console {

namespace {

constexpr std::size_t TAB_STOP = 8;

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool endsInsertMode(EntryKey key) {
  switch (key) {
    case EntryKey::Enter:
    case EntryKey::Left:
    case EntryKey::Right:
    case EntryKey::Home:
    case EntryKey::End:
    case EntryKey::WordLeft:
    case EntryKey::WordRight:
    case EntryKey::DeleteToEnd:
    case EntryKey::Clear:
    case EntryKey::LeaveInsert:
      return true;
    default:
      return false;
  }
}

// Reads text[i], so i must be below text.size().
bool LineEntry::isWordStart(std::size_t i) const {
  return isWordCharacter(text[i]) && (i == 0 || !isWordCharacter(text[i - 1]));
}

// Overwriting lengthens the text only past its end: with 10 characters, cursor 8 and count 3, the
// result is 11, against 13 when inserting.
bool LineEntry::fits(std::size_t count) const {
  const std::size_t length = insert ? text.size() + count : std::max(text.size(), cursor + count);
  return length <= MAX_ENTRY;
}

bool LineEntry::type(char c) {
  if (!fits(1)) return false;
  if (!insert && cursor < text.size()) {
    text[cursor] = c;
  } else {
    text.insert(cursor, 1, c);
  }
  ++cursor;
  return true;
}

LineEntry::Outcome LineEntry::apply(EntryKey key, char typed) {
  const Outcome outcome = edit(key, typed);
  if (endsInsertMode(key)) insert = false;
  return outcome;
}

LineEntry::Outcome LineEntry::edit(EntryKey key, char typed) {
  // Saved because type() advances the cursor, while redrawing must start at the first changed
  // index.
  const std::size_t before = cursor;
  // A character typed at the cursor, or the beep when it does not fit.
  const auto typeAt = [&](char c) { return type(c) ? Outcome{before} : Outcome{NO_CHANGE, true}; };

  switch (key) {
    case EntryKey::Character:
      return typeAt(typed);
    case EntryKey::Backspace:
      if (text.empty()) return {};
      // At index 0 the cursor stays and the first character is deleted.
      if (cursor > 0) --cursor;
      text.erase(cursor, 1);
      return {cursor};
    case EntryKey::Delete:
      if (cursor >= text.size()) return {};
      text.erase(cursor, 1);
      return {cursor};
    case EntryKey::Left:
      if (cursor > 0) --cursor;
      return {};
    case EntryKey::Right:
      // At the end of the entry Right appends a blank, as the space bar does.
      if (cursor < text.size()) {
        ++cursor;
        return {};
      }
      return typeAt(' ');
    case EntryKey::Home:
      cursor = 0;
      return {};
    case EntryKey::End:
      cursor = text.size();
      return {};
    case EntryKey::WordLeft:
      while (cursor > 0) {
        // Stepping before testing lets a cursor already on a word start reach the previous one, or
        // 0 if there is none.
        --cursor;
        if (isWordStart(cursor)) break;
      }
      return {};
    case EntryKey::WordRight:
      while (cursor < text.size()) {
        ++cursor;
        if (cursor < text.size() && isWordStart(cursor)) break;
      }
      return {};
    case EntryKey::DeleteToEnd:
      if (cursor >= text.size()) return {};
      text.resize(cursor);
      return {cursor};
    case EntryKey::Clear:
      text.clear();
      cursor = 0;
      return {0};
    case EntryKey::ToggleInsert:
      insert = !insert;
      return {};
    case EntryKey::Tab: {
      // Blanks up to the next multiple of 8 from the entry's start, all of
      // them or none.
      const std::size_t blanks = TAB_STOP - cursor % TAB_STOP;
      // At cursor 10 this needs 6 blanks; in overwrite mode they replace existing characters.
      if (!fits(blanks)) return {NO_CHANGE, true};
      for (std::size_t i = 0; i < blanks; ++i) type(' ');
      return {before};
    }
    default:
      return {};
  }
}

}  // namespace console
