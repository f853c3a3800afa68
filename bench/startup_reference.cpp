// The start-up yardstick: writes the menu's 23 rows, as the program does through a pipe, and
// exits. Nothing else runs, so the program's start-up is measured against this.

#include <cstdio>
#include <string_view>

#include "trainer/menu_rows.h"

int main() {
  for (std::string_view row : trainer::kMenuRows) {
    std::fwrite(row.data(), 1, row.size(), stdout);
    std::fwrite("\r\n", 1, 2, stdout);
  }
  return 0;
}
