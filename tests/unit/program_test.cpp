// The built program with standard input and output redirected: bytes in, bytes out, status.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/values/clock.h"
#include "support/session.h"

namespace {

struct ProgramRun {
  std::string output;
  int status;
};

// Runs the program with `input` as a file on standard input; `prefix` goes before the command.
ProgramRun runProgram(const std::string& input, const std::string& prefix = "") {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("rt-program-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  const auto in = dir / "in", out = dir / "out";
  std::ofstream(in, std::ios::binary) << input;
  const std::string command =
      prefix + " " RT_EMULATOR " '" RT_PROGRAM "' < '" + in.string() + "' > '" + out.string() + "'";
  const int raw = std::system(command.c_str());
  std::ifstream file(out, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::filesystem::remove_all(dir);
  return {bytes.str(), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

const std::string kPrompt = "What would you like to do today Master ? ";

TEST(Program, LeavesOnWWithStatus0AndWritesPlainBytes) {
  const ProgramRun run = runProgram("w\r\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_GE(run.output.size(), kPrompt.size());
  EXPECT_EQ(run.output.substr(0, 6), "    Re");
  EXPECT_EQ(run.output.substr(run.output.size() - kPrompt.size() - 3), kPrompt + "w\r\n");
  // No control sequence reaches a redirected output.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 24);
}

TEST(Program, EndOfInputReportsTheFailureWithStatus1) {
  const ProgramRun run = runProgram("x\r\nab");
  EXPECT_EQ(run.status, 1);
  const std::string tail = "Input past end of file in module RAVLO2   at address ";
  const std::size_t at = run.output.rfind(tail);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(run.output.substr(at - 2 - kPrompt.size(), kPrompt.size() + 2), kPrompt + "\r\n");
  EXPECT_EQ(run.output.size(), at + tail.size() + 9 + 2);
}

TEST(Program, BreakEndsWithStatus0) {
  const ProgramRun run = runProgram("c\r\n12\x03");
  EXPECT_EQ(run.status, 0);
  const std::string end = "How many colours shall we do ? *Break*";
  ASSERT_GE(run.output.size(), end.size());
  EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
}

TEST(Program, AnyBytesEndTheProgram) {
  // NUL bytes, high bytes, control codes and lines past 255 characters.
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise.push_back(static_cast<char>((i * 7919) % 256));
  noise += std::string(600, '9') + "\r";
  for (const std::string& input : {noise, std::string(70000, 'x'), std::string("\0\0\r", 3)}) {
    const ProgramRun run = runProgram(input);
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status;
  }
}

// faketime names its semaphore and shared memory after its pid and will not start when they
// exist; one killed by a signal leaves them behind. The shell removes any of its own pid, then
// becomes faketime (glibc keeps them in /dev/shm).
const std::string kStaleFaketimeObjectsRemoved =
    "rm -f /dev/shm/sem.faketime_sem_$$ /dev/shm/faketime_shm_$$; ";

TEST(Program, AFixedClockGivesTheSameDrill) {
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "no faketime";
  // At noon the colour drill first asks the colour of 5, then the digit of black.
  const ProgramRun run =
      runProgram("c\r\n2\r\ngreen\r\n0\r\n\r\nw\r\n",
                 kStaleFaketimeObjectsRemoved + "TZ=UTC exec faketime -f '2026-12-23 12:00:00'");
  EXPECT_EQ(run.status, 0);
  const std::string dialogue =
      "How many colours shall we do ? 2\r\n"
      "\r\nwhat is the colour of the value  5  ?\r\n\r\n? green\r\nCorrect \r\n"
      "\r\nwhat is the value of colour black ?\r\n\r\n? 0\r\ncorrect \r\n"
      "you got  2 out of  2  right\r\nthats  100 %\r\nany key to continue ? \r\n";
  EXPECT_NE(run.output.find(kPrompt + "c\r\n" + dialogue), std::string::npos) << run.output;
}

// The clock is read to the hundredth: frozen at 13:45:12.37, the program asks the questions of
// an in-memory run whose clock reads 13:45:12.37, which are not those of a reading in tenths.
TEST(Program, TheClockIsReadToTheHundredth) {
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "no faketime";
  std::string input = "c\r\n6\r\n";
  for (int i = 0; i < 6; ++i) input += "0\r\n";
  input += "\r\nw\r\n";
  static int hundredths;
  const auto inMemory = [&](int reading) {
    hundredths = reading;
    console::setClock([] { return console::TimeOfDay{13, 45, 12, hundredths}; });
    const std::string output = testing_support::runSession(input).output;
    console::setClock(nullptr);
    return output;
  };
  const std::string expected = inMemory(37);
  ASSERT_NE(expected, inMemory(3)) << "the questions do not tell tenths from hundredths";
  const ProgramRun run = runProgram(
      input, kStaleFaketimeObjectsRemoved + "TZ=UTC exec faketime -f '2026-12-23 13:45:12.37'");
  EXPECT_EQ(run.status, 0);
  // From the first question on, where the two would part.
  const std::string count = "How many colours shall we do ? 6\r\n";
  ASSERT_NE(run.output.find(count), std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(run.output.find(count)), expected.substr(expected.find(count)));
}

// Past January 2038, where a 32-bit time no longer reads the clock, two times of day still
// ask two different drills.
TEST(Program, TimesOfDayAfter2038GiveDifferentDrills) {
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "no faketime";
  std::string input = "c\r\n6\r\n";
  for (int i = 0; i < 6; ++i) input += "0\r\n";
  input += "\r\nw\r\n";
  std::string drills[2];
  const char* const times[2] = {"2040-03-01 08:15:00.25", "2040-03-01 17:40:31.86"};
  for (int i = 0; i < 2; ++i) {
    const ProgramRun run = runProgram(
        input, kStaleFaketimeObjectsRemoved + "TZ=UTC exec faketime -f '" + times[i] + "'");
    EXPECT_EQ(run.status, 0) << times[i];
    const std::size_t start = run.output.find("How many colours shall we do ? 6");
    ASSERT_NE(start, std::string::npos) << run.output;
    drills[i] = run.output.substr(start);
  }
  EXPECT_NE(drills[0], drills[1]);
}

}  // namespace
