// Ctrl-S and Ctrl-Q are keys while the program runs: the terminal's flow control is off, so
// Ctrl-S neither stops the output nor is lost, and it is on again once the program has ended.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>

#include "pty_session.h"

namespace pty_test {
namespace {

const std::string kPrompt = "What would you like to do today Master ?";

TEST(FlowControl, CtrlSAndCtrlQAreTypedCharacters) {
  Session session;
  ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
  ASSERT_TRUE(session.waitUntil([&] { return session.cursor().visible; }));
  ASSERT_NE(session.initialSettings().c_iflag & IXON, 0u) << "the terminal starts without it";
  EXPECT_EQ(session.settings().c_iflag & IXON, 0u) << describeSettings(session.settings());

  // Shown as their glyphs: the echo of Ctrl-S gets out, so the output goes on.
  session.send("\x13");
  ASSERT_TRUE(session.waitForRow(24, kPrompt + " \u203C")) << session.dump();
  session.send("\x11x");
  ASSERT_TRUE(session.waitForRow(24, kPrompt + " \u203C\u25C4x")) << session.dump();

  session.send("\x15w\r");  // Ctrl-U clears the line
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
}

}  // namespace
}  // namespace pty_test
