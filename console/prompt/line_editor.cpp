#include "console/prompt/line_editor.h"

#include "console/core/console.h"
#include "console/core/console_instance.h"
#include "console/core/program_exit.h"
#include "console/prompt/entry_key.h"
#include "console/prompt/entry_layout.h"
#include "console/prompt/line_entry.h"
#include "console/text/fixed_texts.h"

namespace console {

namespace {

[[noreturn]] void interrupt() {
  // Keys typed ahead of the break must not reach whatever reads next.
  device().discardTypeahead();
  reportText(BREAK_TEXT);
  finishStop(EXIT_NORMAL);
}

}  // namespace

std::string readEntry(console::CallSite where) {
  Screen& screen = console::screen();
  EntryLayout layout(screen);
  LineEntry entry;

  for (;;) {
    const EntryLayout::Place at = layout.place(entry.cursor);
    screen.setPosition(at.row, at.column);
    showTextCursor(entry.insert ? CursorShape::Block : CursorShape::Underline);
    const KeyRead read = nextKey();
    hideTextCursor();
    // A keyboard that has gone away ends its input as redirected input does:
    // nothing typed so far may be taken as an entry.
    if (read.state != InputState::Key) errorStop(END_OF_INPUT, where);

    const EntryKey key = entryKey(read.key);
    switch (key) {
      case EntryKey::Enter:
        return std::move(entry.text);
      case EntryKey::Break:
        interrupt();  // at the entry cursor's place, where the position stands
      case EntryKey::Beep:
        beep();
        break;
      default: {
        const LineEntry::Outcome outcome = entry.apply(key, read.key[0]);
        if (outcome.refused) beep();
        if (outcome.changed != LineEntry::NO_CHANGE) layout.draw(entry.text, outcome.changed);
        break;
      }
    }
  }
}

}  // namespace console
