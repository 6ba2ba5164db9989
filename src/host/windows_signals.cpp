// Windows' end requests: Ctrl+C and Ctrl+Break in the console, the console
// closing, the user logging off and the machine shutting down. Each comes
// on a thread of its own, which holds the program open until the game has
// ended it.
#include <windows.h>

#include <atomic>

#include "host/signals.h"

namespace zq::host {
namespace {

std::atomic<bool> signalled{false};

// Returning from a close, a log-off or a shut-down would let Windows end
// the program at once: the game ends it at its next clock step instead,
// within the seconds Windows gives.
[[noreturn]] void holdUntilTheGameEnds() {
  for (;;) Sleep(INFINITE);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  // A second request ends the program at once, as the system would.
  if (signalled.exchange(true)) return FALSE;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  holdUntilTheGameEnds();
}

// A program with windows hears of the session ending through a window, not
// through its console: a hidden one of its own, window or not.
LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) {
    signalled = true;
    return TRUE;
  }
  if (message == WM_ENDSESSION && wParam != FALSE) {
    signalled = true;
    holdUntilTheGameEnds();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI watchSession(void* ready) {
  WNDCLASSW kind{};
  kind.lpfnWndProc = onSessionMessage;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = L"zq session";
  const bool made = RegisterClassW(&kind) != 0 &&
                    CreateWindowExW(0, kind.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    kind.hInstance, nullptr) != nullptr;
  SetEvent(static_cast<HANDLE>(ready));
  if (!made) return 0;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

void catchEndSignals() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  // The window is made before the game goes on: a program that ended while
  // it was being made could be cut off (as Wine does) instead of ending.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return;
  HANDLE watcher = CreateThread(nullptr, 0, watchSession, ready, 0, nullptr);
  if (watcher == nullptr) {
    CloseHandle(ready);
    return;
  }
  CloseHandle(watcher);
  // One that never says it is ready keeps its event.
  if (WaitForSingleObject(ready, 5000) == WAIT_OBJECT_0) CloseHandle(ready);
}

bool endSignalled() { return signalled.load(); }

}  // namespace zq::host
