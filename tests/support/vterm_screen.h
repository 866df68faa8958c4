#pragma once
// libvterm, a terminal emulator independent of the program's own code, as
// the tests' one model of a terminal: bytes in, cells (glyph, colours) and
// the cursor out, and its answers to questions handed to a callback.
#include <functional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace vterm_model {

struct Cell {
  std::string glyph;    // UTF-8; a blank for an empty cell
  int foreground = -1;  // palette index 0-15, -1 the terminal's default
  int background = -1;
};

struct Cursor {
  int row = 1, column = 1;  // 1-based
  bool visible = true;
  bool blinking = true;
  int shape = 1;  // libvterm's VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar
};

class Screen {
 public:
  // `utf8`: the bytes are UTF-8; else 8-bit characters.
  explicit Screen(int rows = 25, int columns = 80, bool utf8 = true);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void feed(std::string_view bytes);
  // What the terminal answers goes here.
  void onAnswer(std::function<void(std::string_view)> answer) { answer_ = std::move(answer); }

  Cell cell(int row, int column) const;
  // The glyphs of a row from `column` on, `length` cells.
  std::string text(int row, int column = 1, int length = 80) const;
  Cursor cursor() const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  static void output(const char* bytes, std::size_t length, void* self);

 public:
  // libvterm's property callback (a VTermValue behind `value`).
  static int setTermPropOf(Screen* self, int property, void* value);

 private:

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, columns_;
  Cursor cursor_;
  std::function<void(std::string_view)> answer_;
};

}  // namespace vterm_model
