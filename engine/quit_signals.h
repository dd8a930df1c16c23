// SIGTERM, SIGINT and SIGHUP as a request to quit: the handler only notes the signal, and the loops (the
// window's, the headless frames, the driver's reading of its input) end at their next frame or line, so
// the program leaves the way closing the window does, with the store committed and closed.
#pragma once

#include <streambuf>

namespace engine {

class QuitSignals {
  public:
    // Installs the handlers (once; later calls do nothing). False (logged) when they cannot be.
    static bool install();
    // The signal that asked to quit, or 0.
    static int received();
    // A descriptor that turns readable once a quit signal came, for a wait that must wake for it; -1 before
    // install.
    static int wakeFd();
};

// Reads a descriptor for a stream without blocking past a quit signal: once one came, the stream ends as
// if its input had. A read that a signal interrupts is retried.
class QuitAwareInput : public std::streambuf {
  public:
    explicit QuitAwareInput(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override;

  private:
    // Unused by the page's stand-in, which has no descriptors to read.
    [[maybe_unused]] int fd_;
    [[maybe_unused]] char buf_[4096];
};

}  // namespace engine
