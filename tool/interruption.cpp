/*
 * Puts one handler on SIGINT, SIGTERM and SIGHUP that records in an atomic the first of them
 * caught, and puts the previous handlers back on destruction. Callers poll signal(), undo their
 * work, and then call endBy with the signal to end by its default action.
 */
#include "tool/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace kx7 {
namespace {

constexpr std::array CAUGHT{SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in a signal handler");

std::array<struct sigaction, CAUGHT.size()> previous{};

void note(int signal) {
    int none = 0;
    // Only the first signal is kept, because the exchange succeeds only while caught is still 0.
    caught.compare_exchange_strong(none, signal);
}

}  // namespace

Interruption::Interruption() {
    // Cleared so that a signal caught under an earlier Interruption is not reported again.
    caught = 0;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read or open returns
    for (std::size_t i = 0; i < CAUGHT.size(); ++i) {
        sigaction(CAUGHT[i], &action, &previous[i]);
    }
}

Interruption::~Interruption() {
    for (std::size_t i = 0; i < CAUGHT.size(); ++i) {
        sigaction(CAUGHT[i], &previous[i], nullptr);
    }
}

int Interruption::signal() {
    return caught.load();
}

const char* Interruption::nameOf(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void Interruption::endBy(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Unblocked in case the handler's signal is masked, so that raise delivers it now.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Reached only if raise returns; it still gives the shell's 128 + signal status.
    _exit(128 + signal);
}

}  // namespace kx7
