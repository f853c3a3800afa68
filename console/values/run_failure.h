#pragma once
// Run-time failures of the console and value services. They travel as exceptions so that
// every end of the program unwinds to main, where destructors give the terminal back.

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// Each place that raises a failure has a code of its own and, through it, a fixed address, so
// that the address stays when lines move. The addresses are those these places reported while
// the address was the source line (the file's hash, the line), so that a report from then still
// names the same place. A new place is a new code and a new row.
enum class FailurePlace : std::uint8_t {
  MoveCursor,        // Console::moveCursor: a position outside the window
  EditLine,          // Console::editLine: the input ended inside a line
  ReadTerminalLine,  // Console::readTerminalLine: the same, the terminal editing the line
  ToSingle,          // toSingle: a value beyond single precision
};

struct FailureAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};

// By place, in the enumeration's order.
inline constexpr FailureAddress kFailureAddresses[] = {
    {0x817C, 0x002E},
    {0x817C, 0x008A},
    {0x817C, 0x009E},
    {0x9952, 0x001D},
};
static_assert(std::size(kFailureAddresses) == static_cast<std::size_t>(FailurePlace::ToSingle) + 1);

[[noreturn]] void raiseFailure(FailureKind kind, FailurePlace place);

// Thrown by the forced ends of the program (breakRun, failRun once reported, an output that is
// gone) and caught only where the program is run. The normal end is a plain return.
struct ProgramEnd {
  int status;
};

}  // namespace console
