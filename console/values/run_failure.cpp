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
  return "Unknown failure";
}

const FailureSite* failureSite(std::string_view file, std::string_view function, FailureKind kind) {
  for (const FailureSite& site : kFailureSites) {
    if (site.file == file && site.function == function && site.kind == kind) return &site;
  }
  return nullptr;
}

void raiseFailure(FailureKind kind, const char* path, const char* function) {
  // The base name: the same in every build directory.
  std::string_view file = path;
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  const FailureSite* site = failureSite(file, function, kind);
  throw RunFailure{kind, site ? site->segment : std::uint16_t{0},
                   site ? site->offset : std::uint16_t{0}};
}

}  // namespace console
