#pragma once
// What the program says without opening the console (its usage text, its version, a refused
// argument), written to the standard handles as they are.

#include <string_view>

namespace console {

// 0 when all of `text` went to standard output, else the error (an errno value).
int writeStandardOutput(std::string_view text);

// Writes `text` to standard error; a standard error that is gone is ignored.
void writeStandardError(std::string_view text);

// Whether the arguments come as UTF-8: the process's ANSI code page, which the C runtime
// gives them in, is UTF-8.
bool userLocaleIsUtf8();

}  // namespace console
