// The floor of a typed key on a terminal: raw mode, one read and one write per key. The
// terminal's erase character rubs out the character before the cursor; «q» ends.

#include <termios.h>
#include <unistd.h>

namespace {

void put(const char* bytes, size_t size) {
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
}

}  // namespace

int main() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  ::cfmakeraw(&raw);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  put("ready> ", 7);
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != 'q') {
    if (c == static_cast<char>(saved.c_cc[VERASE])) {
      put("\b \b", 3);
    } else {
      put(&c, 1);
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
