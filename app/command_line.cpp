#include "app/command_line.h"

#include <string>

#ifdef _WIN32
#include "console/windows/standard_descriptors.h"
#include "console/windows/standard_streams.h"
#else
#include "console/posix/standard_descriptors.h"
#include "console/posix/standard_streams.h"
#endif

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
    "  2  an unknown argument, or more than one argument\n"
    "\n"
    "More in the manual page: man resistor-trainer\n";

std::string versionLine() {
  return "resistor-trainer " RT_VERSION "\n";
}

// The length of the UTF-8 character at the start of `rest`, or 0 where none starts: a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut one.
std::size_t utf8Length(std::string_view rest) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (rest.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

void appendHex(std::string& out, unsigned char b) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0x0f];
}

// `argument` as the refusal shows it: printable ASCII as it is, and other characters too where
// `utf8` says the terminal reads them as UTF-8, a C1 control aside; a backslash doubled, ESC as
// \e, every other byte as \xHH. The escapes read back to the bytes.
std::string shownArgument(std::string_view argument, bool utf8) {
  std::string out;
  while (!argument.empty()) {
    const auto b = static_cast<unsigned char>(argument.front());
    if (b == '\\') {
      out += "\\\\";
    } else if (b == 0x1b) {
      out += "\\e";
    } else if (b >= 0x20 && b < 0x7f) {
      out += static_cast<char>(b);
    } else if (const std::size_t length = utf8 && b >= 0x80 ? utf8Length(argument) : 0;
               length > 0 && !(b == 0xc2 && static_cast<unsigned char>(argument[1]) < 0xa0)) {
      // U+0080 to U+009F, C2 80 to C2 9F, are the C1 controls: a UTF-8 terminal acts on them.
      out += argument.substr(0, length);
      argument.remove_prefix(length);
      continue;
    } else {
      appendHex(out, b);
    }
    argument.remove_prefix(1);
  }
  return out;
}

std::string refusalLine(std::string_view argument) {
  std::string line = "resistor-trainer: unknown argument '";
  line += shownArgument(argument, console::userLocaleIsUtf8());
  line += "'; try 'resistor-trainer --help'\n";
  return line;
}

constexpr std::string_view kTooMany =
    "resistor-trainer: too many arguments; try 'resistor-trainer --help'\n";

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  if (argc > 2) return {Request::tooMany, {}};
  const std::string_view only = argv[1];
  const Request request = requestOf(only);
  if (request == Request::refuse) return {Request::refuse, only};
  return {request, {}};
}

int answer(const CommandLine& line) {
  if (line.request == Request::refuse || line.request == Request::tooMany) {
    console::writeStandardError(line.request == Request::refuse ? refusalLine(line.refused)
                                                                : std::string(kTooMany));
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
