// Long runs of the built program, labelled `long`: input no user types, the memory it takes
// sampled by the kernel (peak resident size) rather than timed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// 64 MiB of bell keys (byte 0) from a file, the screen on a terminal: the bells wait as a
// bounded count, so the run ends with the end-of-input report in little memory.
TEST(LongRun, SixtyFourMebibytesOfBellKeys) {
  char name[] = "/tmp/rt-bells-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, 64 << 20), 0);  // reads as zeros
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    lseek(file, 0, SEEK_SET);
    dup2(file, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(file);
    close(slave);
    close(master);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(RT_PROGRAM, RT_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  close(file);
  unlink(name);
  std::string output;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program has ended
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(output.find("Input past end of file"), std::string::npos);
  RecordProperty("peak_resident_kib", static_cast<int>(usage.ru_maxrss));
  // A sanitized program's shadow memory is no figure of its own.
  if (!RT_SANITIZED) {
    EXPECT_LT(usage.ru_maxrss, 16 * 1024) << "KiB at the peak";
  }
}

}  // namespace
