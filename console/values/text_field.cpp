#include "console/values/text_field.h"

namespace console {

namespace {
bool isSeparatorBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The field that opens with the quote before `start`. Kept out of line: inlined, its search
// makes every bare field, the usual answer, save and restore six registers.
[[gnu::noinline]] std::optional<std::string_view> quotedField(std::string_view line,
                                                              std::size_t start) {
  const std::size_t close = line.find('"', start);
  if (close == std::string_view::npos) return line.substr(start);
  std::size_t j = close + 1;
  while (j < line.size() && isSeparatorBlank(line[j])) ++j;
  if (j != line.size()) return std::nullopt;
  return line.substr(start, close - start);
}
}  // namespace

std::optional<std::string_view> parseTextField(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isSeparatorBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') return quotedField(line, i + 1);
  // One pass: a comma refuses the line; trailing blanks are not the text's.
  std::size_t end = i;
  for (std::size_t j = i; j < line.size(); ++j) {
    if (line[j] == ',') return std::nullopt;
    if (line[j] != ' ') end = j + 1;
  }
  return line.substr(i, end - i);
}

}  // namespace console
