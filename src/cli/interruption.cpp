#include "cli/interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "imagefiles/safefile.h"

namespace {

sigset_t InterruptionSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

// sigwait takes the signal as an ordinary call on this thread, so the
// clean-up may take locks and use the heap, as no signal handler could.
[[noreturn]] void WaitForInterruption(sigset_t signals, const ToolkitCodec* toolkit) {
  int signal = 0;
  while (sigwait(&signals, &signal) != 0) {
  }
  AbandonWritesInProgress();
  if (toolkit != nullptr) toolkit->abandonWrites();
  ::_exit(128 + signal);
}

}  // namespace

void EndCleanlyOnInterruption(const ToolkitCodec* toolkit) {
  const sigset_t signals = InterruptionSignals();
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  try {
    std::thread(WaitForInterruption, signals, toolkit).detach();
  } catch (const std::system_error&) {
    // No thread to receive them: the signals end the process as before.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}
