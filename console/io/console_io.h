#pragma once
// What Console needs from the device it runs on: keys in, the screen shown, bytes to the
// output stream.
// One implementation drives files and pipes, another a real terminal.

#include <optional>
#include <string_view>
#include <utility>

#include "console/io/output_buffer.h"
#include "console/io/output_kind.h"
#include "console/screen/key.h"
#include "console/screen/screen.h"

namespace console {

// Drawing and waiting are one call: readKey, pause and finish take the screen and show what
// changed before they wait or end, so no wait can start with a change undrawn, and a device
// decides itself what showing costs (nothing for a stream; one write for a terminal, which
// also draws once every so many keys from a stream that never waits). A separate draw would
// leave that invariant to every caller.
class ConsoleIo {
 public:
  virtual ~ConsoleIo() = default;

  // Where the texts go and how a line is taken, settled once at start from what the standard
  // input and output are (see outputKindFor).
  virtual const OutputKind& outputKind() const = 0;

  // Where the terminal's cursor stands at start (row 1..25, column 1..80).
  virtual std::pair<int, int> startCursor() { return {1, 1}; }

  // Shows everything written so far (the screen, the buffered stream), then waits for a key.
  // Empty once the input has ended.
  virtual std::optional<Key> readKey(const Screen& screen) = 0;
  // Whether another key can be had without waiting.
  virtual bool keyWaiting() = 0;
  virtual void discardTypeAhead() = 0;
  // Where the keys are the input's bytes as they stand (a stream): those read already and not
  // yet taken, so that a line of plain typing can be taken in one piece; empty elsewhere.
  // When none are left it first shows what was written and waits for more, as readKey would;
  // empty once the input has ended. `takeKeys` takes the first `count` of them. The view
  // is valid until `takeKeys` or the next read: whoever keeps the bytes copies them first.
  virtual std::string_view readAheadKeys() { return {}; }
  virtual void takeKeys(std::size_t /*count*/) {}

  // Output to a stream that is not a terminal; buffered until the next wait or the end.
  // The texts are appended to it directly: that is most of what a piped question costs.
  virtual OutputBuffer& stream() = 0;
  virtual void bell() = 0;
  // Shows everything written so far, then pauses.
  virtual void pause(const Screen& screen, int milliseconds) = 0;
  // The end: shows everything written so far; the terminal is given back by the destructor.
  virtual void finish(const Screen& screen) = 0;
  // errno of the write to the output stream that failed and ended the program; 0 when none did.
  virtual int outputError() const { return 0; }
};

}  // namespace console
