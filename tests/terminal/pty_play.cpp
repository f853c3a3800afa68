// Plays the native program on the emulated terminal from a script on standard input, so that
// another harness (the browser tests of the web build) can compare its own screen with the
// native one for the same keys. One command a line:
//   keys HEX     send the bytes, given as hex digits
//   ready        wait until the program waits for a key (see ready below)
//   dump         print "screen ROW COL", the 25 rows, and "colours OK" or the first other cell
//   end          wait for the program's end and print "status N"
// The environment (a frozen clock, a time zone) is passed on to the program.

#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "pty_session.h"

namespace {

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Quiet for 300 ms with the cursor shown, or for 600 ms whatever the cursor (the key wait at
// the end hides it, after a pause of 250 ms in which keys are dropped); false after 10 s.
bool ready(pty_test::Session& session) {
  constexpr int kStepMs = 100;
  int quiet = 0;
  for (int waited = 0; waited < 10000; waited += kStepMs) {
    const std::size_t before = session.bytesReceived();
    session.drain(kStepMs);
    quiet = session.bytesReceived() == before ? quiet + kStepMs : 0;
    if ((quiet >= 300 && session.cursor().visible) || quiet >= 600) return true;
  }
  return false;
}

}  // namespace

int main() {
  pty_test::Session session;
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string command = line.substr(0, line.find(' '));
    if (command == "keys") {
      session.send(fromHex(line.substr(5)));
    } else if (command == "ready") {
      if (!ready(session)) {
        std::printf("timeout\n%s", session.dump().c_str());
        return 1;
      }
    } else if (command == "dump") {
      std::printf("screen %d %d\n%s", session.cursorRow(), session.cursorColumn(),
                  session.dump().c_str());
      const std::string other = session.firstCellNotGreyOnBlack();
      std::printf("colours %s\n", other.empty() ? "OK" : other.c_str());
    } else if (command == "end") {
      const auto status = session.nextStatus();
      const int code = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
      std::printf("status %d\n", code);
    } else if (!command.empty()) {
      std::fprintf(stderr, "unknown command: %s\n", line.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
