/*
 * Bytes given to feed() run through a libvterm terminal, and callers read cells and cursor back in
 * 1-based coordinates. Cell contents and the cursor's position are asked of libvterm at each call,
 * while visibility, blinking and shape reach cursor_ only through the property callback. Both
 * callbacks get the Screen's own address as user data, so a Screen has to stay where it was built.
 */
#include "vterm_screen.h"

#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cuchar>
#include <cwchar>

#include <locale.h>
#include <vterm.h>

namespace vterm_model {

namespace {

// UTF-8 of a code point by the C library, in a UTF-8 locale of its own
// whatever the process's locale is: no code of the program's own.
std::string utf8(std::uint32_t c) {
  // Made once and kept for the process. uselocale switches the calling thread only, and the
  // previous locale is put back before returning.
  static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  const locale_t previous = uselocale(utf8Locale);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::c32rtomb(bytes, static_cast<char32_t>(c), &state);
  uselocale(previous);
  return length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, length);
}

int paletteIndex(const VTermColor& colour, bool foreground) {
  // The default mark is tested first: libvterm keeps it beside the colour's RGB or indexed kind,
  // so a default colour would otherwise come out as -2 or a palette index.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a colour the program never sets
}

int setProperty(VTermProp property, VTermValue* value, void* self) {
  return static_cast<Screen*>(self) != nullptr
             ? Screen::setTermPropOf(static_cast<Screen*>(self), static_cast<int>(property), value)
             : 1;
}

}  // namespace

int Screen::setTermPropOf(Screen* self, int property, void* raw) {
  auto* value = static_cast<VTermValue*>(raw);
  switch (static_cast<VTermProp>(property)) {
    case VTERM_PROP_CURSORVISIBLE: self->cursor_.visible = value->boolean != 0; break;
    case VTERM_PROP_CURSORBLINK: self->cursor_.blinking = value->boolean != 0; break;
    case VTERM_PROP_CURSORSHAPE: self->cursor_.shape = value->number; break;
    default: break;
  }
  return 1;
}

Screen::Screen(int rows, int columns, bool utf8Bytes) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, utf8Bytes ? 1 : 0);
  vterm_output_set_callback(vterm_, &Screen::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps this pointer, so the table must outlive the constructor.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &setProperty;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Comes after the callbacks are set, so that the cursor properties the reset announces reach
  // cursor_.
  vterm_screen_reset(screen_, 1);
}

Screen::~Screen() { vterm_free(vterm_); }

void Screen::output(const char* bytes, std::size_t length, void* self) {
  auto* screen = static_cast<Screen*>(self);
  if (screen->answer_) screen->answer_(std::string_view(bytes, length));
}

void Screen::feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

Cell Screen::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  Cell cell;
  cell.glyph = raw.chars[0] == 0 ? std::string(" ") : utf8(raw.chars[0]);
  cell.foreground = paletteIndex(raw.fg, true);
  cell.background = paletteIndex(raw.bg, false);
  return cell;
}

std::string Screen::text(int row, int column, int length) const {
  std::string out;
  // Stops at the right edge: column 78 of 80 with length 80 gives 3 cells. The result's size
  // counts UTF-8 bytes, not cells.
  for (int c = column; c < column + length && c <= columns_; ++c) out += cell(row, c).glyph;
  return out;
}

Cursor Screen::cursor() const {
  Cursor cursor = cursor_;
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  cursor.row = position.row + 1;
  cursor.column = position.col + 1;
  return cursor;
}

}  // namespace vterm_model
