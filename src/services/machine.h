#pragma once
// Everything the services keep: the state behind the screen, sound, keys,
// sticks, random numbers and files, and the host they reach the machine by.
// One Machine belongs to one game context, so every test starts fresh.

#include <memory>

#include "host/host.h"
#include "services/clock.h"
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

}  // namespace zq::services
