#pragma once
// Console I/O when neither standard input nor standard output is a terminal: the input's
// bytes are the keys, output is plain bytes, buffered and flushed before every wait. The same
// on every system: only the source and the sink are the system's.

#include <memory>
#include <string_view>

#include "console/io/console_io.h"
#include "console/io/input_buffer.h"
#include "console/io/output_buffer.h"

namespace console {

class StreamIo final : public ConsoleIo {
 public:
  StreamIo(std::unique_ptr<ByteSource> in, std::unique_ptr<ByteSink> out)
      : source_(std::move(in)), sink_(std::move(out)), in_(*source_), out_(*sink_) {}
  ~StreamIo() override;
  StreamIo(const StreamIo&) = delete;
  StreamIo& operator=(const StreamIo&) = delete;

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
  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<ByteSink> sink_;
  InputBuffer in_;
  OutputBuffer out_;
};

}  // namespace console
