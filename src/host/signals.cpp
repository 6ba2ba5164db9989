#include "host/signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace zq::host {
namespace {

// Set in a signal handler, which may run on any of the program's threads.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> signalled{false};
std::atomic<bool> waiting{false};

void onEndSignal(int) {
  signalled = true;
  if (waiting) _exit(0);
}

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
  // A pipe whose reader has gone makes a write fail, named like any other.
  std::signal(SIGPIPE, SIG_IGN);
}

bool endSignalled() { return signalled; }

WaitingOnFile::WaitingOnFile() {
  waiting = true;
  if (signalled) _exit(0);
}

WaitingOnFile::~WaitingOnFile() { waiting = false; }

}  // namespace zq::host
