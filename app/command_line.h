#pragma once
// The command line: none at all runs the program; one of --help, -h, --version, -V answers and
// ends; anything else is refused. Deciding it touches neither the terminal nor the input.

#include <string_view>

namespace app {

enum class Request { run, help, version, refuse, tooMany };

struct CommandLine {
  Request request = Request::run;
  // For `refuse`: the one argument, which is not one of the four.
  std::string_view refused;
};

CommandLine readCommandLine(int argc, const char* const* argv);

// Answers a request other than `run`: writes its text and gives the exit status (0; 1 when the
// text could not be written; 2 for a refused argument or too many). A refused argument is shown
// with every byte a terminal would act on escaped.
int answer(const CommandLine& line);

}  // namespace app
