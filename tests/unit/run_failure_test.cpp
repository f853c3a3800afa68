// The failure report's address: each place that raises a failure reports its own fixed
// address, every such place has one, and the manual's examples are the addresses written.

#include "console/values/run_failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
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

std::string addressOf(const FailureSite& site) {
  return addressOf(RunFailure{site.kind, site.segment, site.offset});
}

const FailureSite& siteOf(std::string_view function) {
  for (const FailureSite& site : kFailureSites) {
    if (site.function == function) return site;
  }
  ADD_FAILURE() << "no site " << function;
  return kFailureSites[0];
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

// Each place raises its own kind with its own address, from the real call.
TEST(FailureSites, EachPlaceRaisesItsOwnAddress) {
  struct Case {
    std::string_view function;
    RunFailure (*raise)();
  };
  const Case cases[] = {
      {"moveCursor",
       [] {
         MemoryIo io("");
         Console con(io);
         return failureOf([&] { con.moveCursor(26, 1); });
       }},
      {"editLine",
       [] {
         MemoryIo io("ab");
         Console con(io);
         return failureOf([&] { (void)con.inputText(""); });
       }},
      {"readTerminalLine",
       [] {
         MemoryIo io("ab");
         io.letTheTerminalEditLines();
         Console con(io);
         return failureOf([&] { (void)con.inputText(""); });
       }},
      {"toSingle", [] { return failureOf([] { (void)toSingle(1e39); }); }},
  };
  ASSERT_EQ(std::size(cases), std::size(kFailureSites));
  std::set<std::string> addresses;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function));
    const FailureSite& site = siteOf(c.function);
    const RunFailure failure = c.raise();
    EXPECT_EQ(failure.kind, site.kind);
    EXPECT_EQ(addressOf(failure), addressOf(site));
    EXPECT_NE(addressOf(failure), "0000:0000");
    addresses.insert(addressOf(failure));
  }
  EXPECT_EQ(addresses.size(), std::size(kFailureSites)) << "two places share an address";
}

TEST(FailureSites, APlaceWithoutARowReportsZeros) {
  const RunFailure failure = failureOf([] { raiseFailure(FailureKind::DivisionByZero); });
  EXPECT_EQ(failure.kind, FailureKind::DivisionByZero);
  EXPECT_EQ(addressOf(failure), "0000:0000");
  EXPECT_EQ(failureSite("console.cpp", "editLine", FailureKind::Overflow), nullptr);
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every call of raiseFailure in the program's sources has its row: as many rows for a file as
// it has calls, each naming a function of that file.
TEST(FailureSites, EveryCallInTheSourcesHasARow) {
  const std::filesystem::path root = RT_SOURCE_DIR;
  int calls = 0;
  for (const char* folder : {"app", "trainer", "console"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::string name = entry.path().filename().string();
      if (name == "run_failure.cpp" || name == "run_failure.h") continue;
      const std::string text = fileText(entry.path());
      long inFile = 0;
      for (std::size_t at = text.find("raiseFailure("); at != std::string::npos;
           at = text.find("raiseFailure(", at + 1)) {
        ++inFile;
      }
      long rows = 0;
      for (const FailureSite& site : kFailureSites) {
        if (site.file != name) continue;
        ++rows;
        EXPECT_NE(text.find(std::string(site.function) + "("), std::string::npos)
            << name << " has no function " << site.function;
      }
      EXPECT_EQ(inFile, rows) << name;
      calls += static_cast<int>(inFile);
    }
  }
  EXPECT_EQ(calls, static_cast<int>(std::size(kFailureSites)));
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
TEST(FailureSites, TheManualsExamplesAreReal) {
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
