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

void raiseFailure(FailureKind kind, const char* path, int line) {
  // FNV-1a of the file's base name: stable across build directories.
  std::string_view file = path;
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  throw RunFailure{kind, static_cast<std::uint16_t>(hash ^ (hash >> 16)),
                   static_cast<std::uint16_t>(line)};
}

}  // namespace console
