// Plays the program in the emulated terminal and writes text dumps of two screens (the menu,
// and a resistor drill in progress) for scripts/screenshots to turn into pictures.

#include <cstdio>
#include <fstream>
#include <string>

#include "pty_session.h"

namespace {

bool save(const pty_test::Session& session, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << session.dump();
  std::printf("%s %d,%d\n", path.c_str(), session.cursorRow(), session.cursorColumn());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MENU.txt DRILL.txt\n", argv[0]);
    return 2;
  }
  // The clock stands still, so the drill asks the same questions every time.
  pty_test::SessionOptions options;
  options.frozenClock = "2026-12-23 12:00:00";
  pty_test::Session session(options);
  if (!session.waitForRow(24, "What would you like to do today Master ?")) return 1;
  session.drain(100);
  if (!save(session, argv[1])) return 1;

  // A few questions of the resistor drill, one of them answered wrongly, one being typed.
  session.send("r\r");
  if (!session.waitForRow(11, "         How many resistors shall we do ?")) return 1;
  session.send("5\r");
  for (const char* answer : {"4700\r", "yel\r"}) {
    if (!session.waitUntil([&] { return session.cursor().visible; })) return 1;
    session.drain(100);
    session.send(answer);
  }
  session.drain(200);
  session.send("47");
  session.drain(200);
  if (!save(session, argv[2])) return 1;
  session.send("\x03");
  session.drain(400);
  session.send("x");
  session.nextStatus();
  return 0;
}
