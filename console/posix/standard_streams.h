#pragma once
// Plain writes of a whole text to standard output or standard error, for what the program says
// without opening the console (its usage text, its version, a refused argument).

#include <string_view>

namespace console {

// 0 when all of `text` went to standard output, else the error of the write that failed.
int writeStandardOutput(std::string_view text);

// Writes `text` to standard error; a standard error that is gone is ignored.
void writeStandardError(std::string_view text);

}  // namespace console
