#pragma once
// What the program says without opening the console (its usage text, its version, a refused
// argument), written as the session writes: a descriptor the parent left non-blocking is
// waited on when full, not taken as failed.

#include <string>
#include <string_view>

namespace console {

// 0 when all of `text` went to standard output, else the error of the write that failed.
int writeStandardOutput(std::string_view text);

// Writes `text` to standard error; a standard error that is gone is ignored.
void writeStandardError(std::string_view text);

// The character set the user's locale (LC_ALL, LC_CTYPE, LANG) names, as nl_langinfo(CODESET)
// gives it; empty when the locale cannot be had. The program's own locale is left as it was.
std::string localeCodeset();

// Whether the user's locale names a UTF-8 character set, so that a terminal shows UTF-8 text
// as characters.
bool userLocaleIsUtf8();

}  // namespace console
