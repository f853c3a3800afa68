// Each drill played on the emulated terminal with the clock fixed at noon, so that the
// questions are known: two right answers each, then the summary on the screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pty_session.h"

namespace pty_test {
namespace {

constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The program's environment with the clock frozen at noon; restored afterwards.
class FrozenClock {
 public:
  FrozenClock() {
    set("LD_PRELOAD", kFakeTime);
    set("FAKETIME", "2026-12-23 12:00:00");
    set("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    set("TZ", "UTC");
  }
  ~FrozenClock() {
    for (const auto& [name, value] : saved_) {
      if (value.has_value()) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value, 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Question {
  std::string shown;  // a row of the question, as the screen shows it
  std::string answer;
};

void play(const std::string& entry, const std::string& countPrompt,
          const std::vector<Question>& questions) {
  if (access(kFakeTime, R_OK) != 0) GTEST_SKIP() << "faketime is not installed";
  FrozenClock frozen;
  Session session;
  ASSERT_TRUE(session.waitForRow(24, "What would you like to do today Master ?")) << session.dump();
  session.send(entry + "\r");
  ASSERT_TRUE(session.waitUntil([&] {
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
  EXPECT_EQ(session.cursorColumn(), 23);
  session.send("\r");
  ASSERT_TRUE(session.waitForRow(24, "What would you like to do today Master ?"));
  session.send("w\r");
  EXPECT_TRUE(session.nextStatus().has_value());
}

TEST(Drills, ColourDrill) {
  play("c", "How many colours shall we do ?",
       {{"what is the colour of the value  5  ?", "GREEN"},
        {"what is the value of colour black ?", "0"}});
}

TEST(Drills, ResistorDrill) {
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
