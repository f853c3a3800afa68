#pragma once
// What a program sets up on its terminal, as a stack of steps each pushed with its own undo,
// undone newest first on every way out. The ways out meet: a signal handler may undo steps in
// the middle of the normal way out, so the depth is a lock-free atomic and each step is undone
// by whoever takes it off. Undos must be async-signal-safe when a handler can reach them, and
// harmless when run twice (a signal between an undo and the step's taking off repeats it).
// No system calls here: each step brings its own.

#include <array>
#include <atomic>
#include <cstddef>

namespace console {

class SetupStack {
 public:
  using Undo = void (*)(void* context);
  static constexpr std::size_t kCapacity = 8;

  // Not from a handler. False when the stack is full: nothing was pushed.
  bool push(Undo undo, void* context) {
    const std::size_t depth = depth_.load();
    if (depth == kCapacity) return false;
    steps_[depth] = Step{undo, context};
    pushed_ = depth + 1;
    depth_.store(depth + 1);
    return true;
  }

  // How many steps are in force.
  std::size_t depth() const { return depth_.load(); }

  // The normal way out: every step above `mark` undone, newest first, each one still in force
  // while its undo runs, so that a signal meanwhile finds it owed and undoes it too.
  void unwind(std::size_t mark) {
    for (std::size_t depth; (depth = depth_.load()) > mark;) {
      undoOnly(depth);
      drop(depth);
    }
  }

  // The undo of the step at `depth` (1: the first pushed), which stays in force: the caller
  // drops it once the undo is done.
  void undoOnly(std::size_t depth) {
    if (depth >= 1 && depth <= pushed_) steps_[depth - 1].undo(steps_[depth - 1].context);
  }

  // Async-signal-safe: every step above `mark` taken off, then undone, newest first, so that
  // a handler that interrupts this one does not undo the same step again. Returns how many.
  std::size_t unwindFromSignal(std::size_t mark) {
    std::size_t undone = 0;
    for (std::size_t depth; (depth = depth_.load()) > mark;) {
      if (!depth_.compare_exchange_strong(depth, depth - 1)) continue;
      steps_[depth - 1].undo(steps_[depth - 1].context);
      ++undone;
    }
    return undone;
  }

  // The top step, at `depth`, taken off without its undo, which went out another way (the
  // last bytes carry the renderer's). False when the stack is no longer at `depth`: a signal
  // has undone it meanwhile.
  bool drop(std::size_t depth) {
    std::size_t expected = depth;
    return depth >= 1 && depth_.compare_exchange_strong(expected, depth - 1);
  }

  // Async-signal-safe: the steps above the depth, up to `depth`, in force again (after a
  // continue, once the handler has set them up again). Their undos are still in place.
  void rearm(std::size_t depth) {
    if (depth <= pushed_) depth_.store(depth);
  }

 private:
  struct Step {
    Undo undo = nullptr;
    void* context = nullptr;
  };
  std::array<Step, kCapacity> steps_{};
  std::size_t pushed_ = 0;  // the steps that have undos in place, in force or not
  std::atomic<std::size_t> depth_{0};
  static_assert(std::atomic<std::size_t>::is_always_lock_free);
};

// One step of a console's set-up, as its library lists them in order: what takes it, and its
// undo (run with no context).
struct SetupStep {
  void (*take)();
  SetupStack::Undo undo;
};

// The depth at which the step with `undo` stands once every one of `steps` is taken (1: the
// first); 0 when none has it. For the marks a library unwinds to, found at compile time.
template <std::size_t N>
constexpr std::size_t depthOf(const SetupStep (&steps)[N], SetupStack::Undo undo) {
  for (std::size_t i = 0; i < N; ++i) {
    if (steps[i].undo == undo) return i + 1;
  }
  return 0;
}

// Takes `steps` in order, each pushed with its undo before it is taken, so that a way out
// while it is being taken finds it owed. The stack must have room for them all.
template <std::size_t N>
void takeSteps(SetupStack& stack, const SetupStep (&steps)[N]) {
  static_assert(N <= SetupStack::kCapacity);
  for (const SetupStep& step : steps) {
    stack.push(step.undo, nullptr);
    step.take();
  }
}

}  // namespace console
