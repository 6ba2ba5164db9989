#include "host/signals.h"

#include <csignal>
#include <initializer_list>

namespace zq::host {
namespace {

volatile std::sig_atomic_t signalled = 0;

void onEndSignal(int) { signalled = 1; }

}  // namespace

void catchEndSignals() {
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int s : {SIGHUP, SIGINT, SIGTERM}) {
    // A signal ignored from the start (nohup, a background job) stays so.
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  // A limit on the size of files makes a write fail, as a full disk does,
  // instead of killing the game in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool endSignalled() { return signalled != 0; }

}  // namespace zq::host
