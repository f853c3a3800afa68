// A terminal that cannot place the cursor (TERM dumb, empty or unset): no control sequence
// goes out, the terminal's settings stay as they are, and each answer is a line of the
// terminal's own editing, shown by its echo.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "pty_session.h"

namespace pty_test {
namespace {

const std::string kPrompt = "What would you like to do today Master ? ";

// What the terminal was sent, without CRs: the program ends its lines with CR LF and the
// terminal's output processing may add a CR of its own.
std::string lines(const Session& session) {
  std::string out = session.output();
  std::erase(out, '\r');
  return out;
}

// Waits until the output since `from` ends with `text` (CRs left out); moves `from` behind it.
bool waitForOutput(Session& session, std::size_t& from, const std::string& text) {
  const bool found = session.waitUntil([&] {
    const std::string out = lines(session);
    return out.size() >= from + text.size() &&
           out.compare(out.size() - text.size(), text.size(), text) == 0;
  });
  from = lines(session).size();
  return found;
}

std::optional<int> exitStatus(Session& session) {
  const auto status = session.nextStatus();
  if (!status || !WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

SessionOptions dumb() {
  SessionOptions options;
  options.term = "dumb";
  return options;
}

TEST(LineMode, ColourDrillPlayedLineByLine) {
  Session session(dumb());
  std::size_t seen = 0;
  ASSERT_TRUE(waitForOutput(session, seen, kPrompt)) << session.output();
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()))
      << "the terminal's own line editing must stay on";
  session.send("c\r");
  ASSERT_TRUE(waitForOutput(session, seen, "How many colours shall we do ? ")) << session.output();
  session.send("2\r");
  for (int question = 0; question < 2; ++question) {
    ASSERT_TRUE(waitForOutput(session, seen, "\n? ")) << session.output();
    session.send("0\r");
  }
  ASSERT_TRUE(waitForOutput(session, seen, "any key to continue ? ")) << session.output();
  EXPECT_NE(session.dump().find(" out of  2  right\n"), std::string::npos) << session.dump();
  session.send("\r");
  ASSERT_TRUE(waitForOutput(session, seen, kPrompt)) << session.output();
  session.send("w\r");
  EXPECT_EQ(exitStatus(session), 0);

  EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << "a control sequence was sent";
  // The typed line stands once, as the terminal echoed it, and ends its row.
  EXPECT_NE(lines(session).find("How many colours shall we do ? 2\n\nwhat is the "),
            std::string::npos)
      << session.output();
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
}

TEST(LineMode, EveryTermThatCannotPlaceTheCursor) {
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    SCOPED_TRACE(term ? "TERM='" + *term + "'" : "TERM unset");
    SessionOptions options;
    options.term = term;
    Session session(options);
    std::size_t seen = 0;
    ASSERT_TRUE(waitForOutput(session, seen, kPrompt)) << session.output();
    session.send("4\r");
    EXPECT_EQ(exitStatus(session), 0);
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
  }
}

// The interrupt character and a SIGINT from outside are the interrupt key, the latter even
// where the parent left SIGINT blocked; the wait that follows reads one line. The end of input
// is the end-of-input report.
TEST(LineMode, InterruptAndEndOfInput) {
  enum class How { InterruptCharacter, SignalFromOutside, SignalLeftBlocked, EndOfInput };
  for (const How how :
       {How::InterruptCharacter, How::SignalFromOutside, How::SignalLeftBlocked, How::EndOfInput}) {
    SCOPED_TRACE(static_cast<int>(how));
    SessionOptions options = dumb();
    if (how == How::SignalLeftBlocked) options.blockedSignals = {SIGINT};
    Session session(options);
    std::size_t seen = 0;
    ASSERT_TRUE(waitForOutput(session, seen, kPrompt)) << session.output();
    session.send("c\r");
    ASSERT_TRUE(waitForOutput(session, seen, "How many colours shall we do ? "));
    if (how == How::EndOfInput) {
      session.send("\x04");  // Ctrl-D on an empty line
      ASSERT_TRUE(session.waitUntil([&] {
        return session.output().find("Input past end of file in module RAVLO2") !=
               std::string::npos;
      })) << session.output();
      EXPECT_EQ(exitStatus(session), 1);
      continue;
    }
    if (how == How::InterruptCharacter) {
      session.send("12\x03");
    } else {
      kill(session.pid(), SIGINT);
    }
    ASSERT_TRUE(waitForOutput(session, seen, "*Break*\nHit any key to return to system"))
        << session.output();
    EXPECT_FALSE(session.nextStatus(300).has_value()) << "ended without waiting for a line";
    // A line typed during the short pause before the wait is discarded: type until it ends.
    std::optional<int> status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!status && std::chrono::steady_clock::now() < deadline) {
      session.send("\r");
      status = session.nextStatus(100);
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
    EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  }
}

}  // namespace
}  // namespace pty_test
