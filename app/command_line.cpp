#include "app/command_line.h"

#include <string>

#include "console/posix/standard_descriptors.h"
#include "console/posix/standard_streams.h"

namespace app {

namespace {

Request requestOf(std::string_view argument) {
  if (argument == "--help" || argument == "-h") return Request::help;
  if (argument == "--version" || argument == "-V") return Request::version;
  return Request::refuse;
}

constexpr std::string_view kHelp =
    "Usage: resistor-trainer [--help | --version]\n"
    "Drill the colour code of fixed resistors in an 80x25 text console.\n"
    "\n"
    "Without an argument it shows a menu and runs the drills on the terminal, or\n"
    "through standard input and output when they are redirected. It takes no other\n"
    "arguments.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  left from the menu, or broken off with Ctrl-C\n"
    "  1  a failure report, or the output could not be written\n"
    "  2  an unknown argument\n"
    "\n"
    "More in the manual page: man resistor-trainer\n";

std::string versionLine() {
  return "resistor-trainer " RT_VERSION "\n";
}

std::string refusalLine(std::string_view argument) {
  std::string line = "resistor-trainer: unknown argument '";
  line += argument;
  line += "'; try 'resistor-trainer --help'\n";
  return line;
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  const Request request = requestOf(first);
  if (request == Request::refuse) return {Request::refuse, first};
  if (argc > 2) return {Request::refuse, argv[2]};
  return {request, {}};
}

int answer(const CommandLine& line) {
  if (line.request == Request::refuse) {
    console::writeStandardError(refusalLine(line.refused));
    return 2;
  }
  const int error = line.request == Request::help ? console::writeStandardOutput(kHelp)
                                                  : console::writeStandardOutput(versionLine());
  if (error != 0) {
    console::reportOutputError(error);
    return 1;
  }
  return 0;
}

}  // namespace app
