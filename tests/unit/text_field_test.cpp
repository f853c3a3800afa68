/*
 * Checks how parseTextField trims and unquotes one line of input, and which lines it refuses by
 * returning no value.
 */
#include "console/values/text_field.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(TextField, AcceptedLines) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"c", "c"},
      {"  c  ", "c"},
      {"\t\nc", "c"},
      {"c\t", "c\t"},  // only blanks are trimmed at the end
      {"\"  c  \"", "  c  "},
      {"\"a,b\"", "a,b"},
      {"\"abc", "abc"},
      {"  \"x\"  ", "x"},
      {"\"\"", ""},
      {"a\"b", "a\"b"},
  };
  for (auto [line, text] : cases) {
    auto field = parseTextField(line);
    ASSERT_TRUE(field.has_value()) << line;
    EXPECT_EQ(*field, text) << line;
  }
}

// A comma is refused outside quotes, and so is anything but blanks after a closing quote; a
// doubled quote is therefore no escape.
TEST(TextField, RefusedLines) {
  for (std::string_view line : {"a,b", "47,000", ",", "\"ab\"c", "\"a\" ,", "\"a\"\"b\""}) {
    EXPECT_FALSE(parseTextField(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace console
