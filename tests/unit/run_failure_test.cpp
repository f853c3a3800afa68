// The failure report's address: each place that raises a failure reports its own fixed
// address, and the manual's examples are the addresses written.

#include "console/values/run_failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/service/console.h"
#include "console/values/single.h"
#include "support/memory_io.h"
#include "support/session.h"

namespace console {
namespace {

using testing_support::MemoryIo;

std::string addressOf(const RunFailure& failure) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", failure.segment, failure.offset);
  return text;
}

std::string addressOf(FailurePlace place) {
  const FailureAddress address = kFailureAddresses[static_cast<std::size_t>(place)];
  return addressOf(RunFailure{FailureKind::InputPastEnd, address.segment, address.offset});
}

// The failure a call raises, or an empty kind and address when it raises none.
template <typename Call>
RunFailure failureOf(Call call) {
  try {
    call();
  } catch (const RunFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return RunFailure{};
}

// The report row a failure gives, as Console::failRun writes it.
std::string reportOf(const RunFailure& failure) {
  MemoryIo io("");
  Console con(io);
  try {
    con.failRun(failure);
  } catch (const ProgramEnd&) {
  }
  const std::string& output = io.output();
  const std::size_t start = output.find_first_not_of("\r\n");
  return start == std::string::npos ? "" : output.substr(start, output.find('\r', start) - start);
}

// Each place raises its kind with its own address, from the real call, and reports it as the
// row written here: the addresses are fixed, whatever the table says.
TEST(FailurePlaces, EachPlaceRaisesItsOwnAddress) {
  struct Case {
    FailurePlace place;
    FailureKind kind;
    RunFailure (*raise)();
    const char* report;
  };
  const Case cases[] = {
      {FailurePlace::MoveCursor, FailureKind::IllegalFunctionCall,
       [] {
         MemoryIo io("");
         Console con(io);
         return failureOf([&] { con.moveCursor(26, 1); });
       },
       "Illegal function call in module RAVLO2   at address 817C:002E"},
      {FailurePlace::EditLine, FailureKind::InputPastEnd,
       [] {
         MemoryIo io("ab");
         Console con(io);
         return failureOf([&] { (void)con.inputText(""); });
       },
       "Input past end of file in module RAVLO2   at address 817C:008A"},
      {FailurePlace::ReadTerminalLine, FailureKind::InputPastEnd,
       [] {
         MemoryIo io("ab");
         io.letTheTerminalEditLines();
         Console con(io);
         return failureOf([&] { (void)con.inputText(""); });
       },
       "Input past end of file in module RAVLO2   at address 817C:009E"},
      {FailurePlace::ToSingle, FailureKind::Overflow,
       [] { return failureOf([] { (void)toSingle(1e39); }); },
       "Overflow in module RAVLO2   at address 9952:001D"},
  };
  ASSERT_EQ(std::size(cases), std::size(kFailureAddresses));
  std::set<std::string> addresses;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.place));
    const RunFailure failure = c.raise();
    EXPECT_EQ(failure.kind, c.kind);
    EXPECT_EQ(addressOf(failure), addressOf(c.place));
    EXPECT_EQ(reportOf(failure), c.report);
    addresses.insert(addressOf(failure));
  }
  EXPECT_EQ(addresses.size(), std::size(kFailureAddresses)) << "two places share an address";
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each place is raised from one call in the program's sources: a place copied to a second call
// would give two places one address.
TEST(FailurePlaces, EachPlaceHasOneCall) {
  const std::filesystem::path root = RT_SOURCE_DIR;
  std::map<std::string, int> calls;
  const std::regex call(R"(raiseFailure\([^;]*FailurePlace::(\w+)\))");
  for (const char* folder : {"app", "trainer", "console"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::string text = fileText(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        ++calls[(*it)[1]];
      }
    }
  }
  const std::map<std::string, int> once = {
      {"MoveCursor", 1}, {"EditLine", 1}, {"ReadTerminalLine", 1}, {"ToSingle", 1}};
  EXPECT_EQ(calls, once);
}

// The reports a text shows, in order.
std::vector<std::string> addressesIn(const std::string& text) {
  const std::regex report("Input past end of file in module RAVLO2   at address ([0-9A-F:]+)");
  std::vector<std::string> shown;
  for (std::sregex_iterator it(text.begin(), text.end(), report), end; it != end; ++it) {
    shown.push_back((*it)[1]);
  }
  return shown;
}

// The manual's two reports, the one from a pipe and the one on a terminal that edits its lines
// itself, in that order, are those the program writes; the README shows the pipe's.
TEST(FailurePlaces, TheManualsExamplesAreReal) {
  const std::filesystem::path root = RT_SOURCE_DIR;
  const std::vector<std::string> shown = addressesIn(fileText(root / "man" / "resistor-trainer.6"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(addressesIn(fileText(root / "README.md")), std::vector<std::string>{shown[0]});

  const testing_support::SessionResult piped = testing_support::runSession("x\r\nab");
  EXPECT_NE(piped.output.find("at address " + shown[0] + "\r\n"), std::string::npos)
      << piped.output.substr(piped.output.size() - 30);

  MemoryIo io("x\rab");
  io.letTheTerminalEditLines();
  Console con(io);
  RandomSource random;
  EXPECT_EQ(trainer::runProgram(con, random), 1);
  const std::string& output = io.output();
  EXPECT_NE(output.find("at address " + shown[1] + "\r\n"), std::string::npos)
      << output.substr(output.size() - 30);
  EXPECT_NE(shown[0], shown[1]);
}

}  // namespace
}  // namespace console
