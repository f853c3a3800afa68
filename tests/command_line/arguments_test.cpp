// The program's arguments with standard input a pipe and standard output and error files:
// status, both outputs byte for byte, and that the typed-ahead input is left unread. Then the
// version, said in one place, as the manual page, the web package and the changelog repeat it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

Outcome run(std::vector<std::string> arguments, Output output = Output::file) {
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
      // One argument at most: after a known one, the next is named.
      {{"--help", "--version"}, "--version"},
      {{"--version", "extra"}, "extra"},
      {{"-h", "-h"}, "-h"},
      {{"word", "--help"}, "word"},
      {{"--bogus", "--other"}, "--bogus"},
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
