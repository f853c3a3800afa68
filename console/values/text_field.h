#pragma once
// The text field of a typed line: one text, bare or between double quotes.

#include <optional>
#include <string_view>

namespace console {

// The field's text, or nothing when the line is not exactly one text field (a comma, or
// anything after a closing quote). The result points into `line`.
std::optional<std::string_view> parseTextField(std::string_view line);

}  // namespace console
