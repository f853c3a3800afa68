#pragma once
// The console on a real terminal: keys through the decoder, the screen through the renderer,
// both over the terminal layer. With one side redirected, that side is a plain stream: keys
// are its bytes, or the texts go to it while the line is edited on the input's terminal.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/io/console_io.h"
#include "console/io/output_buffer.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_device.h"

namespace console {

class TerminalIo final : public ConsoleIo {
 public:
  // At least one of the two ends is the terminal, as the flags say; `stream` takes the
  // output when it is not.
  TerminalIo(std::unique_ptr<TerminalDevice> terminal, std::unique_ptr<ByteSink> stream,
             bool inputIsTerminal, bool outputIsTerminal);

  const OutputKind& outputKind() const override {
    return outputKindFor(inputTerminal_, outputTerminal_, /*terminalEditsLines=*/false);
  }
  std::pair<int, int> startCursor() override { return start_; }
  std::optional<Key> readKey(const Screen& screen) override;
  bool keyWaiting() override;
  void discardTypeAhead() override;
  OutputBuffer& stream() override { return stream_; }
  void bell() override;
  void pause(const Screen& screen, int milliseconds) override;
  void finish(const Screen& screen) override;
  int outputError() const override { return stream_.error(); }

 private:
  // Takes the bytes that are there without waiting; true when there were any.
  bool pull();
  bool takeStreamKeys(bool got);
  void queueDecoded();
  // The decoder gave up waiting for the rest of a sequence: take what it holds as keys.
  void takeTimedOutKeys();
  void takeSignals();
  void show(const Screen& screen);
  // The bell of this step goes out behind its drawing.
  void appendBells();
  std::optional<std::pair<int, int>> askCursor();

  const bool inputTerminal_;
  const bool outputTerminal_;
  std::unique_ptr<TerminalDevice> device_;
  TerminalDevice& terminal_;
  TerminalTraits traits_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  std::vector<Key> decoded_;
  std::string bytes_;
  bool lastWasEsc_ = false;
  std::pair<int, int> start_{1, 1};
  Renderer renderer_;
  TerminalSize size_;
  std::string out_;
  bool bell_ = false;  // a bell rang since the last drawing
  int keysSinceShown_ = 0;
  std::unique_ptr<ByteSink> streamSink_;
  OutputBuffer stream_;  // standard output when it is not a terminal
};

}  // namespace console
