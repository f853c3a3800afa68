#pragma once
// The process's standard handles: in binary mode, and the last word on standard error when the
// output could not be written.

namespace console {

// Standard input, output and error in binary mode, so that the C runtime neither turns LF into
// CR LF nor takes Ctrl-Z as the end. A handle that is missing needs no holding, as a closed
// descriptor does on POSIX: its reads end at once and its writes fail. Call first.
void holdStandardDescriptors();

// "resistor-trainer: cannot write the output: " and the C library's message for `error` (an
// errno value), as one line on standard error; a standard error that is gone is ignored.
void reportOutputError(int error);

}  // namespace console
