#pragma once
// Opens the console on standard input and output, whatever they are.

#include <memory>

#include "console/io/console_io.h"

namespace console {

std::unique_ptr<ConsoleIo> openConsoleIo();

}  // namespace console
