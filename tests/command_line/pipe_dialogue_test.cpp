// The program between two pipes, played as a dialogue: each prompt, and each bell of a line
// being typed, reaches the reader before the program waits for more input, so that a program
// at the other end can read the question before it answers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "run_program.h"

namespace command_line_test {
namespace {

class Dialogue {
 public:
  Dialogue() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
      std::vector<std::string> none;
      ::execv(RT_PROGRAM, argvOf(none).data());
      ::_exit(127);
    }
    ::close(in[0]), ::close(out[1]);
    toProgram_ = in[1];
    fromProgram_ = out[0];
  }
  ~Dialogue() {
    if (toProgram_ >= 0) ::close(toProgram_);
    if (fromProgram_ >= 0) ::close(fromProgram_);
    if (pid_ > 0 && !ended_) waitForEnd(pid_);
  }
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads until what has come so far ends with `text`; false when it does not within a
  // generous deadline (the program then waits for input with the text still unwritten).
  bool readUntil(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!received_.ends_with(text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{fromProgram_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      const ssize_t got = ::read(fromProgram_, buffer, sizeof buffer);
      if (got <= 0) return false;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  void write(const std::string& bytes) {
    ASSERT_EQ(::write(toProgram_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The exit status once the program has ended of itself.
  int end() {
    ended_ = true;
    return exitStatus(waitForEnd(pid_));
  }
  // The last bytes received, for a failure's message.
  std::string tail() const {
    return received_.substr(received_.size() > 80 ? received_.size() - 80 : 0);
  }

 private:
  pid_t pid_ = -1;
  int toProgram_ = -1;
  int fromProgram_ = -1;
  bool ended_ = false;
  std::string received_;
};

TEST(PipeDialogue, EachPromptArrivesBeforeTheProgramWaits) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that ended early must fail the test, not end it
  Dialogue dialogue;
  ASSERT_TRUE(dialogue.started());
  const struct {
    std::string answer;  // written once `shown` has arrived
    std::string shown;
  } steps[] = {
      {"", "What would you like to do today Master ? "},
      {"c\r\n", "How many colours shall we do ? "},
      {"0\r\n", "any key to continue ? "},
      // Typed key by key, the line not yet ended: the bell of Ctrl-G comes out first.
      {"x\a", "\a"},
      {"\r\n", "What would you like to do today Master ? "},
  };
  for (const auto& step : steps) {
    if (!step.answer.empty()) dialogue.write(step.answer);
    ASSERT_TRUE(dialogue.readUntil(step.shown))
        << "after " << testing::PrintToString(step.answer) << ", still waiting for "
        << testing::PrintToString(step.shown)
        << "; so far: " << testing::PrintToString(dialogue.tail());
  }
  dialogue.write("w\r\n");
  EXPECT_EQ(dialogue.end(), 0);
}

}  // namespace
}  // namespace command_line_test
