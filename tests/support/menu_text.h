#pragma once
// The menu's rows 1 to 23 as the user must see them, written out once for every test that
// checks the menu, with their trailing blanks.

#include <array>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr std::array<std::string_view, 23> kMenuRows{
    "    Resistor colour code trainer: learn the bands, then test yourself",
    "------------ Vorelkin -v2.0---------------",
    "",
    "                     black                gold = 5%",
    "                      brown                silver = 10%",
    "                       red             no 4th stripe = 20%",
    "                        orange",
    "                         yellow",
    "                          green",
    "                           blue",
    "                            violet",
    "                             gray",
    "                              white",
    "",
    "                  1  practise individual Colours.",
    "",
    "                  2   practise reading Resistors. ",
    "",
    "                  3     practise Tolerances. ",
    "",
    "                  4   leave this Wonderfull program.  ",
    "",
    " (I'm asking you for the selection number) ",
};

// The menu on an output stream: every row ended by CR LF.
inline std::string menuOnStream() {
  std::string out;
  for (std::string_view row : kMenuRows) {
    out += row;
    out += "\r\n";
  }
  return out;
}

// A menu row as a screen shows it, trailing blanks dropped.
inline std::string menuRowOnScreen(std::size_t index) {
  std::string row(kMenuRows[index]);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace testing_support
