#pragma once
// Everything the services keep: the state behind the screen, sound, keys,
// sticks, random numbers and files, and the host they reach the machine by.
// One Machine belongs to one game context, so every test starts fresh.

#include <memory>

#include "host/host.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/input.h"
#include "services/random.h"
#include "services/recording.h"
#include "services/screen.h"
#include "services/sound.h"

namespace zq::services {

struct Machine {
  std::unique_ptr<host::Host> host = host::openHeadlessHost();
  Clock clock;
  Screen screen;
  SoundState sound;
  Keyboard keyboard;
  Joysticks sticks;
  RandomState random;
  FileChannel files;
  Recording recording;
};

// Called by advanceClock after the clock moved: start the sounds whose time
// has come, and take the input that has arrived (host events and replayed
// lines that are due).
void soundClockMoved(Machine& m);
void takeInput(Machine& m);
// Hands a changed screen to the host.
void presentScreen(Machine& m);

// Moves the clock forward by `us`, presents a changed screen, takes the
// input that arrived, and ends the run at its --until time. Every wait of
// the services comes through here. Inline, because a keyboard poll that
// finds nothing is little more than this, and a prompt polls 15,000 times.
inline void advanceClock(Machine& m, std::int64_t us) {
  Clock& clock = m.clock;
  std::int64_t target = clock.nowUs + us;
  bool ending = clock.untilUs && target >= *clock.untilUs;
  if (ending) target = *clock.untilUs;
  if (m.screen.changed) presentScreen(m);
  clock.nowUs = target;
  m.host->waitUntil(clock.nowUs);
  // At most polls no sound is queued that could start or end.
  if (!m.sound.queue.empty()) soundClockMoved(m);
  // Input due at the very end (a recording's last screenshot) is still taken.
  takeInput(m);
  if (ending) throw RunEnded{};
}

}  // namespace zq::services
