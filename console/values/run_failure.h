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

// The report shows where the failure arose as "SSSS:OOOO", the address of the place that raised
// it.
struct RunFailure {
  FailureKind kind;
  std::uint16_t segment;
  std::uint16_t offset;
};

// Each place that raises a failure has a fixed address of its own, found by the source file,
// the function and the kind it raises, so that the address stays when lines move. They are the
// addresses these places reported while the address was the source line (the file's hash, the
// line), so that a report from then still names the same place. A new place needs a row here;
// a test finds any call of raiseFailure without one.
struct FailureSite {
  std::string_view file;  // base name
  std::string_view function;
  FailureKind kind;
  std::uint16_t segment;
  std::uint16_t offset;
};

inline constexpr FailureSite kFailureSites[] = {
    {"console.cpp", "moveCursor", FailureKind::IllegalFunctionCall, 0x817C, 0x002E},
    {"console.cpp", "editLine", FailureKind::InputPastEnd, 0x817C, 0x008A},
    {"console.cpp", "readTerminalLine", FailureKind::InputPastEnd, 0x817C, 0x009E},
    {"single.cpp", "toSingle", FailureKind::Overflow, 0x9952, 0x001D},
};

// The row of a place; nothing for a place without one, whose report reads 0000:0000.
const FailureSite* failureSite(std::string_view file, std::string_view function, FailureKind kind);

// The place defaults to the caller's. The builtins rather than std::source_location, which
// clang before 15 cannot provide with this standard library.
[[noreturn]] void raiseFailure(FailureKind kind, const char* file = __builtin_FILE(),
                               const char* function = __builtin_FUNCTION());

// Thrown by the forced ends of the program (breakRun, failRun once reported, an output that is
// gone) and caught only where the program is run. The normal end is a plain return.
struct ProgramEnd {
  int status;
};

}  // namespace console
