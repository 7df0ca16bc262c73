#include "QuitSignals.h"

#include <csignal>

namespace quendra::app {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void OnQuitSignal(int number) {
  // Only the first signal counts; a second one while quitting changes nothing.
  if (received == 0) received = number;
}

}  // namespace

void QuitSignals::Install() {
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int QuitSignals::Received() { return static_cast<int>(received); }

}  // namespace quendra::app
