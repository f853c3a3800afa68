#include "console/io/output_buffer.h"

#include <utility>

#include "console/values/run_failure.h"

namespace console {

void OutputBuffer::flush() {
  const std::size_t size = std::exchange(used_, 0);
  writeAll(std::string_view(data_.data(), size));
}

void OutputBuffer::appendAfterFlush(std::string_view bytes) {
  flush();
  if (bytes.size() > data_.size()) return writeAll(bytes);
  std::memcpy(data_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void OutputBuffer::writeAll(std::string_view bytes) {
  if (into_ != nullptr) return static_cast<void>(into_->append(bytes));
  if (bytes.empty()) return;
  if (const int error = sink_->write(bytes); error != 0) [[unlikely]] {
    // Nobody reads the output any more: end instead of computing for nobody.
    error_ = error;
    throw ProgramEnd{1};
  }
}

}  // namespace console
