#pragma once
// The rows 1 to 23 of the menu screen: credits, title, the colour chart and the four entries.

#include <array>
#include <string_view>

namespace trainer {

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

}  // namespace trainer
