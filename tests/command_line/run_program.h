#pragma once
// Starts the built program with arguments and waits for it, killing it when it outlives a
// generous deadline (a program that read its input would wait for keys).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace command_line_test {

// argv for execv: the program's path, then `arguments`.
inline std::vector<char*> argvOf(std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(RT_PROGRAM)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// The wait status of `pid`, or -1 when it had to be killed.
inline int waitForEnd(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return status;
    if (got < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The exit status, or -1 for an end by a signal or a kill at the deadline.
inline int exitStatus(int waitStatus) {
  return waitStatus >= 0 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

// Whether every byte is printable ASCII or a line end: no escape sequence, no bell, no NUL.
inline bool plainText(const std::string& bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 || b > 0x7e) && b != '\n' && b != '\r') return false;
  }
  return true;
}

}  // namespace command_line_test
