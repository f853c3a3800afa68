#pragma once
// Runs the whole program in memory: the menu on a Console over MemoryIo.

#include <string>

#include "console/service/console.h"
#include "console/values/random.h"
#include "support/memory_io.h"
#include "trainer/menu.h"

namespace testing_support {

struct SessionResult {
  std::string output;
  int status;
};

inline SessionResult runSession(std::string input) {
  MemoryIo io(std::move(input));
  console::Console con(io);
  console::RandomSource random;
  const int status = trainer::runProgram(con, random);
  return {io.output(), status};
}

}  // namespace testing_support
