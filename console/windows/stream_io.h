#pragma once
// Console I/O when neither standard input nor standard output is a console: the input's bytes
// are the keys, output is plain bytes, buffered and flushed before every wait. The same as on
// a POSIX system, byte for byte.

#include <windows.h>

#include <string_view>

#include "console/io/console_io.h"
#include "console/io/output_buffer.h"
#include "console/windows/handle_io.h"

namespace console {

class StreamIo final : public ConsoleIo {
 public:
  StreamIo(HANDLE in, HANDLE out) : in_(in), sink_(out), out_(sink_) {}
  ~StreamIo() override;

  const OutputKind& outputKind() const override { return kStreamOutput; }
  std::optional<Key> readKey(const Screen& screen) override;
  bool keyWaiting() override { return in_.fillNow(); }
  void discardTypeAhead() override { in_.discard(); }
  std::string_view readAheadKeys() override;
  void takeKeys(std::size_t count) override { in_.skip(count); }
  OutputBuffer& stream() override { return out_; }
  void bell() override { out_.append("\a"); }
  void pause(const Screen&, int) override { out_.flush(); }
  void finish(const Screen&) override { out_.flush(); }
  int outputError() const override { return out_.error(); }

 private:
  HandleInput in_;
  HandleSink sink_;
  OutputBuffer out_;
};

}  // namespace console
