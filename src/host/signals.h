#pragma once
// The signals that ask the program to end: the terminal closing (SIGHUP),
// Ctrl+C (SIGINT) and the desktop or a script ending it (SIGTERM). Each
// becomes a quit event that every host hands the game with its input, so
// that a save in progress is finished first; a second one ends the program
// at once.

namespace zq::host {

// Called once, before the window opens.
void catchEndSignals();
// One of those signals has arrived: the hosts' takeEvents add a quit event.
bool endSignalled();

// While the program waits on a file the player named that may never answer
// (a pipe with nobody at its other end), an end signal ends it at once, with
// status 0; one that came before ends it as the wait begins. POSIX only.
class WaitingOnFile {
 public:
  WaitingOnFile();
  ~WaitingOnFile();
  WaitingOnFile(const WaitingOnFile&) = delete;
  WaitingOnFile& operator=(const WaitingOnFile&) = delete;
};

}  // namespace zq::host
