// Entry point of the web build: the same program over the page's terminal.

#include <cerrno>
#include <memory>
#include <string_view>

#include "console/io/output_buffer.h"
#include "console/service/console.h"
#include "console/terminal/terminal_io.h"
#include "console/values/random.h"
#include "trainer/menu.h"
#include "web/page_terminal.h"

namespace {

// The page is the program's only output: no stream is behind it, and nothing is written to
// one while the texts go to the screen.
class NoStream final : public console::ByteSink {
 public:
  int write(std::string_view) override { return EIO; }
};

}  // namespace

int main() {
  int status = 0;
  {
    // Keys come from the page and the screen goes to it; no stream is involved.
    console::TerminalIo io(std::make_unique<web::PageTerminal>(), std::make_unique<NoStream>(),
                           true, true);
    console::Console con(io);
    console::RandomSource random;
    status = trainer::runProgram(con, random);
  }
  web::tellEnd(status);
  return status;
}
