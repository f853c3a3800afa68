#include "console/values/text_field.h"

namespace console {

namespace {
bool isSeparatorBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
}  // namespace

std::optional<std::string_view> parseTextField(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isSeparatorBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t start = i + 1;
    const std::size_t close = line.find('"', start);
    if (close == std::string_view::npos) return line.substr(start);
    std::size_t j = close + 1;
    while (j < line.size() && isSeparatorBlank(line[j])) ++j;
    if (j != line.size()) return std::nullopt;
    return line.substr(start, close - start);
  }
  std::string_view text = line.substr(i);
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace console
