#include "console/platform.h"

#include <unistd.h>

#include "console/stream_io.h"

namespace console {

std::unique_ptr<ConsoleIo> openConsoleIo() {
  return std::make_unique<StreamIo>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace console
