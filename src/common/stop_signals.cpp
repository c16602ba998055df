// The handler only records the signal; the program's loop looks at it.
#include "common/stop_signals.h"

#include <atomic>
#include <csignal>

namespace chiptape {

namespace {

// A lock-free atomic, so the handler may set it and any thread read it.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal_number) { stop_signal.store(signal_number, std::memory_order_relaxed); }

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return stop_signal.load(std::memory_order_relaxed); }

}  // namespace chiptape
