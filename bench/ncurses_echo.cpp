// A typed key through a careful terminal library: getch, addch (Backspace rubs out the
// character before the cursor), refresh. «q» ends.

#include <curses.h>

int main() {
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  addstr("ready> ");
  refresh();
  for (int ch = getch(); ch != 'q' && ch != ERR; ch = getch()) {
    if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
      addstr("\b \b");
    } else {
      addch(static_cast<chtype>(ch));
    }
    refresh();
  }
  endwin();
  return 0;
}
