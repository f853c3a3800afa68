#pragma once
// An output buffer's bytes written to a file descriptor.

#include <string_view>

#include "console/io/output_buffer.h"

namespace console {

// With SIGPIPE at its default, a pipe whose reader has gone ends the program by that signal
// instead, as it ends any filter. A descriptor the parent left non-blocking is waited on when
// full, not taken as failed.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  // Writes until all is taken, again after a signal; a write that takes nothing cannot go on.
  int write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace console
