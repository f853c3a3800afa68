// The main menu as a whole session with both sides redirected, compared byte for byte.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/menu_text.h"
#include "support/session.h"

namespace {

using testing_support::runSession;

const std::string kMenu = testing_support::menuOnStream();
const std::string kPrompt = "What would you like to do today Master ? ";

std::string menuAnswered(const std::string& typed) {
  return kMenu + kPrompt + typed + "\r\n";
}

TEST(Menu, RowsAreExact) {
  const auto result = runSession("w\r\n");
  EXPECT_EQ(result.output, menuAnswered("w"));
  EXPECT_EQ(result.status, 0);
  // The credits row is 69 characters; every other row as the chart and entries need,
  // trailing blanks included.
  const std::size_t lengths[] = {69, 42, 0,  51, 55, 58, 30, 31, 31, 31, 34, 33,
                                 35, 0,  49, 0,  50, 0,  45, 0,  54, 0,  43};
  std::size_t start = 0;
  for (std::size_t length : lengths) {
    const std::size_t end = result.output.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end - start, length) << result.output.substr(start, end - start);
    start = end + 2;
  }
}

TEST(Menu, SelectionsThatNameAnEntry) {
  const std::string colour = "How many colours shall we do ? ";
  const std::string resistor = "         How many resistors shall we do ? ";
  const std::string tolerance =
      "         How many tolerances shall we do \r\n       (I warn you these can get borring...) "
      "? ";
  const std::pair<const char*, std::string> cases[] = {
      {"c", colour},          {"C", colour},          {"1", colour},    {"  c  ", colour},
      {"\"c\"", colour},      {"r", resistor},        {"R", resistor},  {"2", resistor},
      {"2.0", resistor},      {"02", resistor},       {"+2", resistor}, {"2e0", resistor},
      {"2 please", resistor}, {"t", tolerance},       {"T", tolerance}, {"3", tolerance},
      {"3c", tolerance},      {"1.00000001", colour},
  };
  for (const auto& [typed, countPrompt] : cases) {
    // A count of 0 goes straight to the summary, then back to the menu.
    const auto result = runSession(std::string(typed) + "\r\n0\r\n\r\nw\r\n");
    EXPECT_EQ(result.output, menuAnswered(typed) + countPrompt + "0\r\n" +
                                 "you got  0 out of  0  right\r\nany key to continue ? \r\n" +
                                 menuAnswered("w"))
        << typed;
  }
  for (const char* typed : {"W", "4", "4.0"}) {
    EXPECT_EQ(runSession(std::string(typed) + "\r\n").output, menuAnswered(typed)) << typed;
  }
}

TEST(Menu, OtherSelectionsDrawTheMenuAgainSilently) {
  for (const char* typed :
       {"", "0", "5", "-1", "2.5", "c3", "colours", "1e400", "2.5%", "1e39", "&H10000&", "x"}) {
    const auto result = runSession(std::string(typed) + "\r\nw\r\n");
    EXPECT_EQ(result.output, menuAnswered(typed) + menuAnswered("w")) << typed;
  }
}

TEST(Menu, ALineWithACommaIsRefusedBelowTheMenu) {
  const auto result = runSession("c,r\r\n1,2\r\nw\r\n");
  EXPECT_EQ(result.output, kMenu + kPrompt + "c,r\r\n\r\nRedo from start\r\n" + kPrompt +
                               "1,2\r\n\r\nRedo from start\r\n" + kPrompt + "w\r\n");
}

TEST(Menu, EndOfInputIsAFailureReportAndStatus1) {
  for (const char* input : {"", "ab", "x\r\n"}) {
    const auto result = runSession(input);
    EXPECT_EQ(result.status, 1) << input;
    const std::regex report(
        "\r\nInput past end of file in module RAVLO2   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
    EXPECT_TRUE(std::regex_search(result.output, report)) << result.output;
    // What was typed without Enter never reaches the stream.
    EXPECT_EQ(result.output.find("ab"), std::string::npos);
  }
}

TEST(Menu, BreakEndsAtTheNextPromptWithStatus0) {
  const auto result = runSession("12\x03w\r\n");
  EXPECT_EQ(result.output, kMenu + kPrompt + "*Break*");
  EXPECT_EQ(result.status, 0);
  // A break typed ahead of a prompt is read by that prompt.
  const auto later = runSession("x\r\n\x03");
  EXPECT_EQ(later.output, menuAnswered("x") + kMenu + kPrompt + "*Break*");
}

TEST(Menu, EditingKeysInARedirectedLineStillEdit) {
  // Backspace, Home and Esc work on the bytes of the stream; line feed does nothing.
  const auto result = runSession("xw\x08\x08w\n\r\n");
  EXPECT_EQ(result.output, menuAnswered("w"));
  const auto esc = runSession("abc\x1bw\r\n");
  EXPECT_EQ(esc.output, menuAnswered("w"));
}

}  // namespace
