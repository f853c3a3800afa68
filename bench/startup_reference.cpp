// The start-up yardstick: writes the menu's 23 rows, as the program does through a pipe, and
// exits. Nothing else runs, so the program's start-up is measured against this.

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kMenuRows[] = {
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

}  // namespace

int main() {
  for (std::string_view row : kMenuRows) {
    std::fwrite(row.data(), 1, row.size(), stdout);
    std::fwrite("\r\n", 1, 2, stdout);
  }
  return 0;
}
