// On a terminal that edits its lines itself, the wait after "*Break*" ends on a line typed
// after it, never on one typed ahead: whatever was typed before the wait is discarded, whether
// the terminal still holds it, the program has read it, or it is the interrupt and the rest of
// its line.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>

#include "pty_session.h"

namespace pty_test {
namespace {

TEST(LineModeFinalWait, DiscardsWhatWasTypedAhead) {
  const struct {
    const char* name;
    tcflag_t off;  // local modes turned off before the drill
    std::string keys;
  } cases[] = {
      // The line discipline drops "12"; the wait must not take the interrupt again.
      {"the interrupt character", 0, "12\x03"},
      // Ctrl-C is a character of a line, then Enter, then another line.
      {"Ctrl-C as a character, then a line", ISIG, "12\x03\rx\r"},
      // Without canonical input one read may take both lines at once.
      {"Ctrl-C as a character, byte by byte", ISIG | ICANON, "12\x03\rx\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.term = "dumb";
    Session session(options);
    const auto shows = [&](const std::string& text) {
      return session.waitUntil([&] { return session.output().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(shows("What would you like to do today Master ? ")) << session.output();
    if (c.off != 0) {
      termios settings = session.settings();
      settings.c_lflag &= ~c.off;
      settings.c_cc[VMIN] = 1;
      settings.c_cc[VTIME] = 0;
      session.setSettings(settings);
    }
    session.send("c\r");
    ASSERT_TRUE(shows("How many colours shall we do ? ")) << session.output();
    session.send(c.keys);
    ASSERT_TRUE(shows("*Break*")) << session.output();
    ASSERT_TRUE(shows("Hit any key to return to system")) << session.output();
    const auto early = session.nextStatus(1500);
    EXPECT_FALSE(early.has_value()) << "the wait ended on what was typed ahead";
    if (early) continue;
    session.send("\r");
    const auto status = session.nextStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }
}

}  // namespace
}  // namespace pty_test
