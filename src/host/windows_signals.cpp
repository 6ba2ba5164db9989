// Windows' end requests: Ctrl+C and Ctrl+Break in the console, the console
// closing, the user logging off and the machine shutting down. The console
// ones arrive on a thread of their own.
#include <windows.h>

#include <atomic>

#include "host/signals.h"

namespace zq::host {
namespace {

std::atomic<bool> signalled{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  // A second request ends the program at once, as the system would.
  if (signalled.exchange(true)) return FALSE;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Returning would end the program now: the game ends it at its next clock
  // step instead, within the few seconds Windows gives.
  for (;;) Sleep(INFINITE);
}

}  // namespace

void catchEndSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool endSignalled() { return signalled.load(); }

}  // namespace zq::host
