// The editor's first screen drawn by ncurses, for `make bench` to set the
// editor's own memory beside: the grid of green dots with its edge marks,
// the seven red reference cells and the red help line on black, as the
// editor draws them, then a wait for a key.
#include <clocale>

#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_GREEN, COLOR_BLACK);
  init_pair(2, COLOR_RED, COLOR_BLACK);
  bkgd(COLOR_PAIR(1));
  erase();
  attrset(COLOR_PAIR(1));
  for (int y = 0; y < 22; ++y) mvaddstr(y, 0, "................................   *");
  attrset(COLOR_PAIR(2));
  const int marks[][2] = {{4, 10}, {14, 10}, {15, 9}, {15, 10}, {15, 11}, {16, 10}, {24, 10}};
  for (const auto& mark : marks) mvaddch(mark[1], mark[0], '.');
  mvaddstr(23, 0, "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci");
  refresh();
  getch();
  endwin();
  return 0;
}
