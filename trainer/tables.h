#pragma once
// The three built-in tables. The drills pick rows by position, so the order is behaviour.

#include <array>
#include <cstddef>
#include <string_view>

namespace trainer {

struct ColourEntry {
  std::string_view name;
  float digit;
};

struct ValueEntry {
  float base;
  std::string_view firstBand;
  std::string_view secondBand;
};

struct ToleranceEntry {
  std::string_view tolerance;
  std::string_view fourthBand;
};

using ColourTable = std::array<ColourEntry, 10>;
using ValueTable = std::array<ValueEntry, 12>;
using ToleranceTable = std::array<ToleranceEntry, 3>;

inline constexpr ColourTable kColourTable{{
    {"black", 0},
    {"brown", 1},
    {"red", 2},
    {"orange", 3},
    {"yellow", 4},
    {"green", 5},
    {"blue", 6},
    {"violet", 7},
    {"gray", 8},
    {"white", 9},
}};

// The E12 preferred numbers from 10 to 82; the bands are the colours of their two digits.
inline constexpr ValueTable kValueTable{{
    {10, "brown", "black"},
    {12, "brown", "red"},
    {15, "brown", "green"},
    {18, "brown", "gray"},
    {22, "red", "red"},
    {27, "red", "violet"},
    {33, "orange", "orange"},
    {39, "orange", "white"},
    {47, "yellow", "violet"},
    {56, "green", "blue"},
    {68, "blue", "gray"},
    {82, "gray", "red"},
}};

inline constexpr ToleranceTable kToleranceTable{{
    {"20%", "none"},
    {"10%", "silver"},
    {"5%", "gold"},
}};

// Rows are counted from 1; callers pass positions within the table.
template <typename Table>
constexpr const typename Table::value_type& rowOf(const Table& table, int k) {
  return table[static_cast<std::size_t>(k - 1)];
}
inline const ColourEntry& colourRow(int k) {
  return rowOf(kColourTable, k);
}
inline const ValueEntry& valueRow(int k) {
  return rowOf(kValueTable, k);
}
inline const ToleranceEntry& toleranceRow(int k) {
  return rowOf(kToleranceTable, k);
}
inline std::string_view colourOfDigit(int d) {
  return colourRow(d + 1).name;
}

}  // namespace trainer
