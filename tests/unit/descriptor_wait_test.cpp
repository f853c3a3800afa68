// The console's one wait on descriptors and its wake pipe: which descriptors it reports, its
// ends (time limit, signal, failure), and the descriptors select cannot take.

#include "console/posix/descriptor_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace console {
namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  void put() const { ASSERT_EQ(::write(fd[1], "x", 1), 1); }
  void closeWriter() {
    ::close(fd[1]);
    fd[1] = -1;
  }
};

TEST(DescriptorWait, ReportsTheReadyOnesByPlace) {
  Pipe empty, full, ended;
  full.put();
  ended.closeWriter();
  EXPECT_EQ(waitReadable({empty.fd[0]}, 0), 0);
  EXPECT_EQ(waitReadable({empty.fd[0]}, 20), 0);  // the time limit
  EXPECT_EQ(waitReadable({empty.fd[0], full.fd[0]}, -1), 2);
  EXPECT_EQ(waitReadable({full.fd[0], -1, empty.fd[0]}, 0), 1);
  EXPECT_EQ(waitReadable({-1, empty.fd[0], full.fd[0]}, 0), 4);           // -1 left out, place kept
  EXPECT_EQ(waitReadable({ended.fd[0], empty.fd[0], full.fd[0]}, 0), 5);  // an end is readable
  EXPECT_EQ(waitReadable({-1}, 0), 0);
}

TEST(DescriptorWait, WritableOnceAFullPipeHasRoom) {
  Pipe p;
  ASSERT_EQ(::fcntl(p.fd[1], F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(waitWritable(p.fd[1], 0), 1);
  char block[4096] = {};
  while (::write(p.fd[1], block, sizeof block) > 0) {
  }
  EXPECT_EQ(waitWritable(p.fd[1], 0), 0);
  EXPECT_EQ(waitWritable(p.fd[1], 20), 0);
  while (::read(p.fd[0], block, sizeof block) == sizeof block && waitWritable(p.fd[1], 0) == 0) {
  }
  EXPECT_EQ(waitWritable(p.fd[1], -1), 1);
}

void onAlarm(int) {}

TEST(DescriptorWait, ASignalEndsAWaitWithNoLimit) {
  struct sigaction action {
  }, previous{};
  action.sa_handler = onAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a wait ends all the same: select is never restarted
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer{};
  timer.it_value.tv_usec = 20000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  Pipe p;
  EXPECT_EQ(waitReadable({p.fd[0]}, -1), kWaitInterrupted);
  sigaction(SIGALRM, &previous, nullptr);
}

TEST(DescriptorWait, AFailedWaitGivesAllAsReady) {
  Pipe p;
  const int closed = ::dup(p.fd[0]);
  ASSERT_GE(closed, 0);
  ::close(closed);
  // Not a wait for ever: the read that follows says what is wrong.
  EXPECT_EQ(waitReadable({p.fd[0], closed}, -1), 3);
  EXPECT_EQ(waitWritable(closed, -1), 1);
}

// Raises the soft limit on descriptors above `count`; false where the hard limit does not allow.
bool allowDescriptors(rlim_t count, rlimit& previous) {
  if (getrlimit(RLIMIT_NOFILE, &previous) != 0) return false;
  if (previous.rlim_cur != RLIM_INFINITY && previous.rlim_cur > count) return true;
  if (previous.rlim_max != RLIM_INFINITY && previous.rlim_max <= count) return false;
  rlimit raised = previous;
  raised.rlim_cur = count + 1;
  return setrlimit(RLIMIT_NOFILE, &raised) == 0;
}

TEST(DescriptorWait, ADescriptorBeyondSelectsSetsIsTakenAsReady) {
  rlimit previous{};
  if (!allowDescriptors(FD_SETSIZE + 8, previous)) GTEST_SKIP() << "no descriptors that high";
  Pipe p;
  const int high = ::dup2(p.fd[0], FD_SETSIZE + 4);
  ASSERT_EQ(high, FD_SETSIZE + 4);
  // The empty pipe would wait for ever; a set of select's cannot hold it.
  EXPECT_EQ(waitReadable({p.fd[0], high}, -1), 3);
  EXPECT_EQ(waitReadable({-1, high}, -1), 2);
  ::close(high);
  setrlimit(RLIMIT_NOFILE, &previous);
}

TEST(WakePipe, NonBlockingAndClosedOnExecAtBothEnds) {
  int wake[2];
  ASSERT_TRUE(openWakePipe(wake));
  for (int fd : wake) {
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_EQ(waitReadable({wake[0]}, 0), 0);
  char block[4096] = {};
  while (::write(wake[1], block, sizeof block) > 0) {  // a handler's write never waits
  }
  EXPECT_EQ(waitReadable({wake[0]}, 0), 1);
  drainWakePipe(wake[0]);  // nor does the drain, once it is empty
  EXPECT_EQ(waitReadable({wake[0]}, 0), 0);
  ::close(wake[0]);
  ::close(wake[1]);
}

TEST(WakePipe, NoneWhereItsReadEndWouldBeBeyondSelectsSets) {
  rlimit previous{};
  if (!allowDescriptors(FD_SETSIZE + 8, previous)) GTEST_SKIP() << "no descriptors that high";
  // Every descriptor below FD_SETSIZE taken, as a parent that left a thousand open would.
  std::vector<int> taken;
  for (int fd = ::dup(0); fd >= 0 && fd < FD_SETSIZE; fd = ::dup(0)) taken.push_back(fd);
  const int next = ::dup(0);  // the first one beyond, where the pipe would go
  ASSERT_GE(next, FD_SETSIZE);
  ::close(next);
  int wake[2] = {0, 0};
  EXPECT_FALSE(openWakePipe(wake));
  EXPECT_EQ(wake[0], -1);
  EXPECT_EQ(wake[1], -1);
  EXPECT_EQ(::dup(0), next) << "the pipe's descriptors were left open";
  ::close(next);
  for (int fd : taken) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &previous);
}

}  // namespace
}  // namespace console
