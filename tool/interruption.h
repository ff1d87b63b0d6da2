#pragma once

// Ctrl-C (SIGINT), SIGTERM and SIGHUP while a batch runs: caught, so that the batch can undo
// what it did and say so, and then the process ends by the same signal, as a shell expects
// of a program it interrupted (its exit status shows 128 + the signal's number).

namespace kx7 {

class Interruption {
  public:
    // Catches the three signals until destroyed; a system call that one of them interrupts
    // fails with EINTR rather than going on.
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The signal caught first, or 0.
    static int signal();
    // "SIGINT" and so on.
    static const char* nameOf(int signal);
    // Ends the process by `signal`, with its default action.
    [[noreturn]] static void endBy(int signal);
};

}  // namespace kx7
