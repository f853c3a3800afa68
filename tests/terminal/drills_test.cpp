// Each drill played on the emulated terminal with the clock fixed at noon, so that the
// questions are known: two right answers each, then the summary on the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pty_session.h"

namespace pty_test {
namespace {

// Plays a whole drill per test: menu entry, question count, answers, summary, back to the menu and
// out. Each test supplies only its entry key, the count prompt and the expected questions, and
// play() drives the session, waiting for the screen before each key it sends. The fixed clock
// makes the questions repeatable, so the tables must list them in the order they are asked.
struct Question {
  std::string shown;  // a row of the question, as the screen shows it
  std::string answer;
};

// Needs exactly two questions, since the summary text awaited below is fixed at 2 out of 2.
void play(const std::string& entry, const std::string& countPrompt,
          const std::vector<Question>& questions) {
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "no faketime";
  SessionOptions options;
  options.frozenClock = "2026-12-23 12:00:00";
  Session session(options);
  ASSERT_TRUE(session.waitForRow(24, "What would you like to do today Master ?")) << session.dump();
  session.send(entry + "\r");
  ASSERT_TRUE(session.waitUntil([&] {
    // The text alone may appear before the program is ready for input, so the visible cursor is
    // awaited too.
    return session.dump().find(countPrompt) != std::string::npos && session.cursor().visible;
  })) << session.dump();
  session.send(std::to_string(questions.size()) + "\r");
  for (const Question& q : questions) {
    ASSERT_TRUE(session.waitUntil([&] {
      return session.dump().find(q.shown) != std::string::npos && session.cursor().visible;
    })) << session.dump();
    session.send(q.answer + "\r");
  }
  ASSERT_TRUE(session.waitUntil([&] {
    const std::string screen = session.dump();
    return screen.find("you got  2 out of  2  right\nthats  100 %\nany key to continue ?") !=
           std::string::npos;
  })) << session.dump();
  // Columns count from 1: the prompt fills 1 to 21, a blank follows, and the cursor stands at 23.
  EXPECT_EQ(session.cursorColumn(), 23);
  session.send("\r");
  ASSERT_TRUE(session.waitForRow(24, "What would you like to do today Master ?"));
  session.send("w\r");
  EXPECT_TRUE(session.nextStatus().has_value());
}

TEST(Drills, ColourDrill) {
  // The summary must show 100 %, so the upper-case answer has to count as right.
  play("c", "How many colours shall we do ?",
       {{"what is the colour of the value  5  ?", "GREEN"},
        {"what is the value of colour black ?", "0"}});
}

TEST(Drills, ResistorDrill) {
  // The bands stand on successive rows, each indented one further: orange, orange, green is 33 x
  // 10^5 = 3300000, and red, red, brown is 22 x 10 = 220.
  play("r", "How many resistors shall we do ?",
       {{"orange\n orange\n  green", "3300000"}, {"red\n red\n  brown", "220"}});
}

TEST(Drills, ToleranceDrill) {
  play("t", "(I warn you these can get borring...) ?",
       {{"what is the 4th ring colour of a resistor with a 10% tolerance", "silver"},
        {"what is the tolerance of a resistor with a none coloured 4th ring", "20%"}});
}

}  // namespace
}  // namespace pty_test
