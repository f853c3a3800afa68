// The terminal's set-up as a stack of steps with their undos: the order of the undos on each
// way out, signals that arrive in the middle of one, and the real set-up given back in full.

#include "console/io/setup_stack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>

#include "console/posix/terminal.h"

namespace console {
namespace {

// A stack of three steps as the terminal has them: handlers (the mark a signal unwinds to),
// settings, leave bytes. Each undo notes its letter; `during` runs inside a step's undo the
// first time, as a signal arriving there would.
struct Recorder {
  static constexpr std::size_t kHandlers = 1, kSettings = 2, kBytes = 3;
  SetupStack stack;
  std::string undone;
  std::function<void(char)> during;

  struct Step {
    Recorder* recorder;
    char letter;
  };
  Step steps[3] = {{this, 'h'}, {this, 's'}, {this, 'b'}};

  static void undo(void* context) {
    auto* step = static_cast<Step*>(context);
    Recorder& r = *step->recorder;
    r.undone += step->letter;
    if (r.during) std::exchange(r.during, nullptr)(step->letter);
  }
  Recorder() {
    for (Step& step : steps) EXPECT_TRUE(stack.push(undo, &step));
  }
};

TEST(SetupStack, EachWayOutUndoesNewestFirst) {
  {
    Recorder r;  // the destructor's way: everything
    r.stack.unwind(0);
    EXPECT_EQ(r.undone, "bsh");
    EXPECT_EQ(r.stack.depth(), 0u);
  }
  {
    Recorder r;  // an ending signal: what the handlers guard, then the destructor the rest
    EXPECT_EQ(r.stack.unwindFromSignal(Recorder::kHandlers), 2u);
    EXPECT_EQ(r.undone, "bs");
    r.stack.unwind(0);
    EXPECT_EQ(r.undone, "bsh");
  }
  {
    Recorder r;  // the normal end: the bytes went out with the last drawing
    EXPECT_TRUE(r.stack.drop(Recorder::kBytes));
    r.stack.undoOnly(Recorder::kSettings);
    EXPECT_TRUE(r.stack.drop(Recorder::kSettings));
    r.stack.unwind(0);
    EXPECT_EQ(r.undone, "sh");
  }
  {
    Recorder r;  // stopped and continued: the same steps owed again, undone again
    EXPECT_EQ(r.stack.unwindFromSignal(Recorder::kHandlers), 2u);
    r.stack.rearm(Recorder::kBytes);
    EXPECT_EQ(r.stack.depth(), Recorder::kBytes);
    r.stack.unwind(0);
    EXPECT_EQ(r.undone, "bsbsh");
  }
}

TEST(SetupStack, SignalDuringTheNormalEndStillFindsTheSettingsOwed) {
  Recorder r;
  r.during = [&](char) { EXPECT_EQ(r.stack.unwindFromSignal(Recorder::kHandlers), 1u); };
  ASSERT_TRUE(r.stack.drop(Recorder::kBytes));
  r.stack.undoOnly(Recorder::kSettings);  // the signal comes before the settings are dropped
  EXPECT_FALSE(r.stack.drop(Recorder::kSettings));
  // The settings twice (harmless), the bytes never again.
  EXPECT_EQ(r.undone, "ss");
  EXPECT_EQ(r.stack.depth(), Recorder::kHandlers);
}

TEST(SetupStack, SignalDuringAnUnwindFindsWhatIsStillOwed) {
  for (const bool fromSignal : {false, true}) {
    SCOPED_TRACE(fromSignal ? "a handler interrupted" : "the destructor interrupted");
    Recorder r;
    std::size_t nested = 0;
    r.during = [&](char letter) {
      EXPECT_EQ(letter, 'b');
      nested = r.stack.unwindFromSignal(Recorder::kHandlers);
    };
    if (fromSignal) {
      // The bytes were taken off before their undo: the second handler does the settings.
      EXPECT_EQ(r.stack.unwindFromSignal(Recorder::kHandlers), 1u);
      EXPECT_EQ(nested, 1u);
      EXPECT_EQ(r.undone, "bs");
    } else {
      // The bytes still owed while they are written: the handler writes them again.
      r.stack.unwind(0);
      EXPECT_EQ(nested, 2u);
      EXPECT_EQ(r.undone, "bbsh");
    }
  }
}

TEST(SetupStack, WhatCannotBeDoneLeavesTheStackAsItWas) {
  Recorder r;
  EXPECT_FALSE(r.stack.drop(Recorder::kSettings));  // not the top
  r.stack.unwindFromSignal(Recorder::kHandlers);
  EXPECT_FALSE(r.stack.drop(Recorder::kBytes));  // a stop has given it back meanwhile
  r.stack.rearm(Recorder::kBytes + 1);           // never pushed
  EXPECT_EQ(r.stack.depth(), Recorder::kHandlers);
  r.stack.undoOnly(Recorder::kBytes + 1);
  EXPECT_EQ(r.undone, "bs");

  SetupStack full;
  for (std::size_t i = 0; i < SetupStack::kCapacity; ++i) {
    EXPECT_TRUE(full.push(Recorder::undo, nullptr));
  }
  EXPECT_FALSE(full.push(Recorder::undo, nullptr));
  EXPECT_EQ(full.depth(), SetupStack::kCapacity);
}

// The real set-up on a pipe (no settings to change): the handlers and the signal stack found
// at start are back afterwards, and the leave bytes go out once on either way out.
TEST(TerminalSetUp, GivesBackHandlersSignalStackAndBytes) {
  alignas(64) static char callersStack[1 << 16];
  for (const bool callerHasStack : {false, true}) {
    for (const bool normalEnd : {false, true}) {
      SCOPED_TRACE(std::string(callerHasStack ? "a stack of the caller's" : "no stack") +
                   (normalEnd ? ", normal end" : ", an exception's end"));
      stack_t own{};
      own.ss_sp = callersStack;
      own.ss_size = sizeof callersStack;
      own.ss_flags = callerHasStack ? 0 : SS_DISABLE;
      ASSERT_EQ(sigaltstack(&own, nullptr), 0);
      struct sigaction before {};
      ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);

      int pipe[2];
      ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
      {
        Terminal terminal(pipe[0], pipe[1]);
        stack_t during{};
        struct sigaction handler {};
        sigaltstack(nullptr, &during);
        sigaction(SIGTERM, nullptr, &handler);
        EXPECT_EQ(during.ss_flags & SS_DISABLE, 0);
        EXPECT_NE(during.ss_sp, callersStack);
        EXPECT_NE(handler.sa_handler, before.sa_handler);
        if (normalEnd) terminal.giveBack("last");
      }
      stack_t after{};
      struct sigaction handler {};
      sigaltstack(nullptr, &after);
      sigaction(SIGTERM, nullptr, &handler);
      EXPECT_EQ(after.ss_flags & SS_DISABLE, own.ss_flags & SS_DISABLE);
      if (callerHasStack) {
        EXPECT_EQ(after.ss_sp, callersStack);
      }
      EXPECT_EQ(handler.sa_handler, before.sa_handler);

      char bytes[64];
      const ssize_t n = ::read(pipe[0], bytes, sizeof bytes);
      EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0),
                normalEnd ? "last" : "\x1b[?25h");
      ::close(pipe[0]);
      ::close(pipe[1]);
    }
  }
  stack_t none{};
  none.ss_flags = SS_DISABLE;
  sigaltstack(&none, nullptr);
}

}  // namespace
}  // namespace console
