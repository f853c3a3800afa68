#pragma once
// The process's three standard descriptors: held when closed at start, and the last word on
// standard error when the output could not be written.

namespace console {

// Holds each closed standard descriptor on /dev/null, so that no file the program opens later
// (its wake-up pipe) lands on 0, 1 or 2: input reads as its end, and 1 and 2 are open for
// reading only, so a write there fails as it would on the closed descriptor. Call first.
void holdStandardDescriptors();

// "resistor-trainer: cannot write the output: " and the system's message for `error`, as one
// line on standard error; a standard error that is gone is ignored.
void reportOutputError(int error);

}  // namespace console
