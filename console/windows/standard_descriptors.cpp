#include "console/windows/standard_descriptors.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "console/windows/handle_io.h"

namespace console {

void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
}

void reportOutputError(int error) {
  std::string line = "resistor-trainer: cannot write the output: ";
  line += std::strerror(error);
  line += '\n';
  HandleSink(GetStdHandle(STD_ERROR_HANDLE)).write(line);
}

}  // namespace console
