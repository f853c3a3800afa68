// Long runs of the built program, labelled `long`: input no user types, the memory it takes
// sampled by the kernel (peak resident size) rather than timed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/pty_child.h"

namespace pty_test {
namespace {

using namespace std::chrono_literals;

// 64 MiB of bell keys (byte 0) from a file, the screen on a terminal: the bells wait as a
// bounded count, so the run ends with the end-of-input report in little memory.
TEST(LongRun, SixtyFourMebibytesOfBellKeys) {
  char name[] = "/tmp/rt-bells-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, 64 << 20), 0);  // reads as zeros
  Terminal terminal(25, 80);
  Program program;
  program.argv = {RT_PROGRAM};
  program.in = file;
  const pid_t pid = start(terminal, program);
  terminal.closeSlave();
  close(file);
  unlink(name);
  ASSERT_GT(pid, 0);
  std::string output;
  // Well inside the test's own limit of 600 s, for a sanitized program on a loaded machine.
  const End end = finish(pid, terminal.master(), output, 300s);
  ASSERT_TRUE(end.status.has_value()) << "killed at the deadline";
  EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == 1) << *end.status;
  EXPECT_NE(output.find("Input past end of file"), std::string::npos);
  RecordProperty("peak_resident_kib", static_cast<int>(end.usage.ru_maxrss));
  // A sanitized program's shadow memory is no figure of its own.
  if (!RT_SANITIZED) {
    EXPECT_LT(end.usage.ru_maxrss, 16 * 1024) << "KiB at the peak";
  }
}

}  // namespace
}  // namespace pty_test
