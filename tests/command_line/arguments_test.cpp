// The program's arguments with standard input a pipe and standard output and error files:
// status, both outputs byte for byte, and that the typed-ahead input is left unread. Then the
// version, said in one place, as the manual page, the web package and the changelog repeat it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace command_line_test {
namespace {

enum class Output { file, full, closed };

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::string unread;  // what was left in the input pipe
};

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A file that holds one output and is removed with it.
struct TempFile {
  std::string path;
  int fd = -1;
  TempFile() {
    std::string pattern = "/tmp/rt-arguments-XXXXXX";
    fd = ::mkstemp(pattern.data());
    path = pattern;
  }
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

// `locale`, when given, is the child's LC_ALL.
Outcome run(std::vector<std::string> arguments, Output output = Output::file,
            const char* locale = nullptr) {
  TempFile out, err;
  int input[2];
  if (out.fd < 0 || err.fd < 0 || ::pipe(input) != 0) return {};
  // A menu choice waits in the pipe: a program that read it would start the drills.
  const std::string typed = "w\r";
  if (::write(input[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
    return {};
  }
  ::close(input[1]);
  std::vector<char*> argv = argvOf(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (locale != nullptr) ::setenv("LC_ALL", locale, 1);
    ::dup2(input[0], 0);
    ::dup2(err.fd, 2);
    if (output == Output::file) {
      ::dup2(out.fd, 1);
    } else if (output == Output::full) {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0 || ::dup2(full, 1) < 0) ::_exit(125);
    } else {
      ::close(1);
    }
    ::execv(RT_PROGRAM, argv.data());
    ::_exit(127);
  }
  Outcome result;
  result.status = exitStatus(waitForEnd(pid));
  ::fcntl(input[0], F_SETFL, O_NONBLOCK);
  char buffer[64];
  for (ssize_t n; (n = ::read(input[0], buffer, sizeof buffer)) > 0;)
    result.unread.append(buffer, static_cast<std::size_t>(n));
  ::close(input[0]);
  result.out = readFile(out.path);
  result.err = readFile(err.path);
  return result;
}

const std::string kVersionLine = "resistor-trainer " RT_PROJECT_VERSION "\n";

TEST(Arguments, HelpAndItsShortFormWriteTheSameUsageText) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.unread, "w\r");
  EXPECT_EQ(help.out.rfind("Usage: resistor-trainer [--help | --version]\n", 0), 0u) << help.out;
  for (const char* word : {"--help", "-h,", "--version", "-V,", "man resistor-trainer"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // Each exit status with its meaning, as a line of its own.
  for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  "}) {
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
  }
  EXPECT_TRUE(plainText(help.out));
  EXPECT_EQ(help.out.back(), '\n');
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  const Outcome shortForm = run({"-h"});
  EXPECT_EQ(shortForm.status, 0);
  EXPECT_EQ(shortForm.out, help.out);
  EXPECT_EQ(shortForm.err, "");
}

TEST(Arguments, VersionAndItsShortFormWriteTheProjectVersion) {
  for (const char* argument : {"--version", "-V"}) {
    const Outcome version = run({argument});
    EXPECT_EQ(version.status, 0) << argument;
    EXPECT_EQ(version.out, kVersionLine) << argument;
    EXPECT_EQ(version.err, "") << argument;
    EXPECT_EQ(version.unread, "w\r") << argument;
  }
}

TEST(Arguments, AnythingElseIsRefusedWithStatus2NamingTheArgument) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "--bogus"},
      {{"bogus"}, "bogus"},
      {{""}, ""},
      {{"-"}, "-"},
      {{"--"}, "--"},
      // No abbreviations, no other spellings, no values, no bundled short options.
      {{"--hel"}, "--hel"},
      {{"--HELP"}, "--HELP"},
      {{"-v"}, "-v"},
      {{"-help"}, "-help"},
      {{"--help=yes"}, "--help=yes"},
      {{"-hV"}, "-hV"},
      {{"--help "}, "--help "},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const Outcome refused = run(c.arguments);
    EXPECT_EQ(refused.status, 2) << label;
    EXPECT_EQ(refused.out, "") << label;
    EXPECT_EQ(refused.err, "resistor-trainer: unknown argument '" + c.named +
                               "'; try 'resistor-trainer --help'\n")
        << label;
    EXPECT_EQ(refused.unread, "w\r") << label;
  }
}

TEST(Arguments, MoreThanOneArgumentIsRefusedAsTooManyWhateverTheyAre) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help", "--version"}, {"--version", "extra"},      {"-h", "-h"},
      {"word", "--help"},      {"--bogus", "--other"},      {"", ""},
      {"-V", "-V", "-V"},      {"\x1b]0;x\x07", "\x1b[2J"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const std::string label = ::testing::PrintToString(arguments);
    const Outcome refused = run(arguments);
    EXPECT_EQ(refused.status, 2) << label;
    EXPECT_EQ(refused.out, "") << label;
    EXPECT_EQ(refused.err, "resistor-trainer: too many arguments; try 'resistor-trainer --help'\n")
        << label;
    EXPECT_EQ(refused.unread, "w\r") << label;
  }
}

// What the refusal shows of its argument, between the quotes.
std::string shownIn(const Outcome& refused) {
  const std::string head = "resistor-trainer: unknown argument '";
  const std::string tail = "'; try 'resistor-trainer --help'\n";
  if (refused.status != 2 || refused.err.rfind(head, 0) != 0 ||
      refused.err.size() < head.size() + tail.size() ||
      refused.err.substr(refused.err.size() - tail.size()) != tail) {
    ADD_FAILURE() << "not a refusal: " << refused.err;
    return {};
  }
  return refused.err.substr(head.size(), refused.err.size() - head.size() - tail.size());
}

TEST(Arguments, TheRefusalEscapesEveryByteATerminalWouldActOn) {
  struct Case {
    std::string argument;
    std::string utf8;   // shown under a UTF-8 locale
    std::string ascii;  // shown under the C locale, whose terminal may take 0x80-0x9F as C1
  };
  const std::vector<Case> cases = {
      {"\x1b]0;x\x07\x1b[2J", "\\e]0;x\\x07\\e[2J", "\\e]0;x\\x07\\e[2J"},
      {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
      {"\x01\x1f ~", "\\x01\\x1f ~", "\\x01\\x1f ~"},
      {"back\\slash\\e", "back\\\\slash\\\\e", "back\\\\slash\\\\e"},
      {"it's", "it's", "it's"},
      // Valid UTF-8 stands, up to its last code point.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82",
       "caf\\xc3\\xa9 \\xe2\\x82\\xac \\xf0\\x9f\\x99\\x82"},
      {"\xc2\xa0\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf",
       "\xc2\xa0\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf",
       "\\xc2\\xa0\\xed\\x9f\\xbf\\xee\\x80\\x80\\xf4\\x8f\\xbf\\xbf"},
      // The C1 controls, raw and as UTF-8 (U+0080, U+009B, U+009F).
      {"\x9b"
       "2J\x90\x9d",
       "\\x9b2J\\x90\\x9d", "\\x9b2J\\x90\\x9d"},
      {"\xc2\x80\xc2\x9b"
       "2J\xc2\x9f",
       "\\xc2\\x80\\xc2\\x9b2J\\xc2\\x9f", "\\xc2\\x80\\xc2\\x9b2J\\xc2\\x9f"},
      // Not UTF-8: a stray continuation, overlong forms, a surrogate, past U+10FFFF, cut short.
      {"\x80\xbf\xff\xfe", "\\x80\\xbf\\xff\\xfe", "\\x80\\xbf\\xff\\xfe"},
      {"\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf",
       "\\xc0\\xaf\\xc1\\xbf\\xe0\\x80\\xaf\\xf0\\x80\\x80\\xaf",
       "\\xc0\\xaf\\xc1\\xbf\\xe0\\x80\\xaf\\xf0\\x80\\x80\\xaf"},
      {"\xed\xa0\x80\xf4\x90\x80\x80", "\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80",
       "\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
      {"\xe2\x82", "\\xe2\\x82", "\\xe2\\x82"},
      {"\xe2\x82x\xf0\x9f\x99\x1b", "\\xe2\\x82x\\xf0\\x9f\\x99\\e",
       "\\xe2\\x82x\\xf0\\x9f\\x99\\e"},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.argument);
    EXPECT_EQ(shownIn(run({c.argument}, Output::file, "C.UTF-8")), c.utf8) << label;
    EXPECT_EQ(shownIn(run({c.argument}, Output::file, "C")), c.ascii) << label;
  }
}

// The escapes read back: "\\", "\e" and "\xHH", every other byte as it is.
std::string unescaped(const std::string& shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\' || i + 1 >= shown.size()) {
      bytes += shown[i];
    } else if (shown[i + 1] == '\\' || shown[i + 1] == 'e') {
      bytes += shown[i + 1] == 'e' ? '\x1b' : '\\';
      ++i;
    } else if (shown[i + 1] == 'x' && i + 3 < shown.size()) {
      bytes += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += "<bad escape>";
    }
  }
  return bytes;
}

// Whether `text` is UTF-8 with no C0 or C1 control and no DEL: what a UTF-8 terminal prints.
bool printableUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7f) return false;
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
    if (i + length > text.size()) return false;
    // Decoded, it must be the code point it claims to be, in the shortest form.
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, text.data() + i, length, &state) != length) return false;
    if (wide >= 0x80 && wide < 0xa0) return false;
    i += length;
  }
  return true;
}

// Every byte but NUL in one argument, and byte strings at random: the refusal is printable in
// both locales and reads back to the argument, so the escaping can neither pass a control nor
// lose a byte.
TEST(Arguments, EveryByteOfARefusedArgumentIsShownPrintablyAndCanBeReadBack) {
  std::vector<std::string> arguments(1);
  for (int b = 1; b < 256; ++b) arguments[0] += static_cast<char>(b);
  std::srand(26);
  for (int n = 0; n < 30; ++n) {
    std::string argument;
    for (int length = std::rand() % 24 + 1; length > 0; --length) {
      // Weighted towards what UTF-8 is made of.
      const int pick = std::rand() % 4;
      const int b = pick == 0   ? 0x80 + std::rand() % 0x40
                    : pick == 1 ? 0xc0 + std::rand() % 0x40
                                : 1 + std::rand() % 255;
      argument += static_cast<char>(b);
    }
    arguments.push_back(argument);
  }
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (const std::string& argument : arguments) {
    const std::string label = ::testing::PrintToString(argument);
    const std::string utf8 = shownIn(run({argument}, Output::file, "C.UTF-8"));
    EXPECT_TRUE(printableUtf8(utf8)) << label << " shown as " << utf8;
    EXPECT_EQ(unescaped(utf8), argument) << label;
    const std::string ascii = shownIn(run({argument}, Output::file, "C"));
    EXPECT_TRUE(plainText(ascii)) << label << " shown as " << ascii;
    EXPECT_EQ(unescaped(ascii), argument) << label;
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Arguments, AnOutputThatCannotBeWrittenGivesStatus1AndOneLine) {
  for (const char* argument : {"--help", "-h", "--version", "-V"}) {
    const Outcome full = run({argument}, Output::full);
    EXPECT_EQ(full.status, 1) << argument;
    EXPECT_EQ(full.err, "resistor-trainer: cannot write the output: No space left on device\n")
        << argument;
    const Outcome closed = run({argument}, Output::closed);
    EXPECT_EQ(closed.status, 1) << argument;
    EXPECT_EQ(closed.err, "resistor-trainer: cannot write the output: Bad file descriptor\n")
        << argument;
  }
  // A refusal writes nothing there, so its status stays 2.
  EXPECT_EQ(run({"--bogus"}, Output::full).status, 2);
}

// Whether `pid` has ended, left unreaped.
bool ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Whether `pid` waits in select, as /proc shows it: pselect6 underneath, or select itself
// where the C library still makes that call.
bool waitsOnDescriptors(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  file >> number;
#ifdef SYS_select
  if (number == SYS_select) return true;
#endif
  return number == SYS_pselect6;
}

struct FullPipeOutcome {
  int status = -1;
  std::size_t filled = 0;  // the bytes that filled the pipe before the program started
  bool waited = false;     // whether the program was seen waiting for room
  std::string rest;        // what came after those
  std::string other;       // the other output stream, a file
};

// Runs the program with `stream` (1 or 2) a non-blocking pipe already full; once it waits for
// room, the pipe is drained, and what it then wrote is read to its end.
FullPipeOutcome runIntoAFullPipe(std::vector<std::string> arguments, int stream) {
  FullPipeOutcome result;
  TempFile other;
  int p[2];
  if (other.fd < 0 || ::pipe(p) != 0) return result;
  ::fcntl(p[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, '.');
  for (ssize_t n; (n = ::write(p[1], block.data(), block.size())) > 0;) {
    result.filled += static_cast<std::size_t>(n);
  }
  std::vector<char*> argv = argvOf(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::dup2(p[1], stream);
    ::dup2(other.fd, 3 - stream);
    ::execv(RT_PROGRAM, argv.data());
    ::_exit(127);
  }
  ::close(p[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(result.waited = waitsOnDescriptors(pid)) && !ended(pid) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string all;
  char buffer[4096];
  for (;;) {
    pollfd ready{p[0], POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) break;
    const ssize_t n = ::read(p[0], buffer, sizeof buffer);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(p[0]);
  result.status = exitStatus(waitForEnd(pid));
  if (all.size() >= result.filled) result.rest = all.substr(result.filled);
  result.other = readFile(other.path);
  return result;
}

// Left non-blocking and full, an output is waited on, as the session's output is.
TEST(Arguments, TheTextsWaitForRoomInAFullNonBlockingOutput) {
  const std::string help = run({"--help"}).out;
  ASSERT_FALSE(help.empty());
  struct Case {
    std::vector<std::string> arguments;
    int stream;
    int status;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 1, 0, help},
      {{"--version"}, 1, 0, kVersionLine},
      {{"\x1b[2J"},
       2,
       2,
       "resistor-trainer: unknown argument '\\e[2J'; try 'resistor-trainer --help'\n"},
      {{"a", "b"}, 2, 2, "resistor-trainer: too many arguments; try 'resistor-trainer --help'\n"},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const FullPipeOutcome full = runIntoAFullPipe(c.arguments, c.stream);
    EXPECT_GT(full.filled, 0u) << label;
    EXPECT_TRUE(full.waited) << label;
    EXPECT_EQ(full.status, c.status) << label;
    EXPECT_EQ(full.rest, c.text) << label;
    EXPECT_EQ(full.other, "") << label;
  }
}

TEST(Arguments, NoArgumentRunsTheProgram) {
  const Outcome plain = run({});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.unread, "");
  const std::string end = "What would you like to do today Master ? w\r\n";
  ASSERT_GE(plain.out.size(), end.size());
  EXPECT_EQ(plain.out.substr(plain.out.size() - end.size()), end);
  EXPECT_EQ(plain.err, "");
}

std::string sourceFile(const std::string& path) {
  const std::string text = readFile(RT_SOURCE_DIR "/" + path);
  EXPECT_FALSE(text.empty()) << "no " << path;
  return text;
}

TEST(Version, TheManualPageHeaderNamesTheProjectVersion) {
  const std::string page = sourceFile("man/resistor-trainer.6");
  const std::size_t header = page.find("\n.TH ");
  ASSERT_NE(header, std::string::npos);
  const std::string line = page.substr(header + 1, page.find('\n', header + 1) - header - 1);
  EXPECT_NE(line.find(" \"resistor-trainer " RT_PROJECT_VERSION "\" "), std::string::npos) << line;
}

TEST(Version, TheWebPackageHasTheProjectVersion) {
  const std::string package = sourceFile("web/package.json");
  // Its first "version" is the package's own; those of its dependencies are in the lock file.
  const std::size_t at = package.find("\"version\": \"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(package.substr(at, package.find('\n', at) - at),
            "\"version\": \"" RT_PROJECT_VERSION "\",");
}

TEST(Version, TheChangelogBeginsWithTheProjectVersion) {
  EXPECT_EQ(
      sourceFile("packaging/changelog").rfind("resistor-trainer (" RT_PROJECT_VERSION ") ", 0), 0u);
}

}  // namespace
}  // namespace command_line_test
