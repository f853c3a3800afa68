#pragma once
// Run-time failures of the console and value services. They travel as exceptions so that
// every end of the program unwinds to main, where destructors give the terminal back.

#include <cstdint>
#include <string_view>

namespace console {

enum class FailureKind : std::uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,  // the trainer divides only by a total that is not 0
  TypeMismatch = 13,
  InputPastEnd = 62,
};

std::string_view failureMessage(FailureKind kind);

// The report shows where the failure arose as "SSSS:OOOO": a hash of the source file and the
// line that raised it.
struct RunFailure {
  FailureKind kind;
  std::uint16_t segment;
  std::uint16_t offset;
};

// The place defaults to the caller's. The builtins rather than std::source_location, which
// clang before 15 cannot provide with this standard library.
[[noreturn]] void raiseFailure(FailureKind kind, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE());

// Thrown by the forced ends of the program (breakRun, failRun once reported, an output that is
// gone) and caught only where the program is run. The normal end is a plain return.
struct ProgramEnd {
  int status;
};

}  // namespace console
