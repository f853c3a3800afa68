/*
 * Gives each failure kind its message text, and throws a RunFailure that pairs a kind with its
 * place's fixed address.
 */
#include "console/values/run_failure.h"

namespace console {

std::string_view failureMessage(FailureKind kind) {
  switch (kind) {
    case FailureKind::IllegalFunctionCall:
      return "Illegal function call";
    case FailureKind::Overflow:
      return "Overflow";
    case FailureKind::DivisionByZero:
      return "Division by zero";
    case FailureKind::TypeMismatch:
      return "Type mismatch";
    case FailureKind::InputPastEnd:
      return "Input past end of file";
  }
  // Only a kind cast from a number outside the enumeration gets here.
  return "Unknown failure";
}

void raiseFailure(FailureKind kind, FailurePlace place) {
  // The place's number is the table row: ToSingle is 3, giving 0x9952 and 0x001D.
  const FailureAddress address = kFailureAddresses[static_cast<std::size_t>(place)];
  throw RunFailure{kind, address.segment, address.offset};
}

}  // namespace console
