#pragma once
// The sound through the desktop's sound server (PulseAudio, or PipeWire's
// server for PulseAudio's clients), on a stream of the game's own. The
// server says how long a sample written now takes to be heard, so every
// sound is placed on the game clock by when it is heard, through the
// server's changes of its buffering; a server that goes away leaves the
// game silent until it is back.

#include <cstdint>
#include <memory>
#include <string>

#include "host/sound_feed.h"

namespace zq::host {

class PulseStream {
 public:
  // `realUs` is the clock the feed's origin is on.
  PulseStream(SoundFeed& feed, std::int64_t (*realUs)());
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;
  // false when no server answers (error says why); nothing is left running.
  bool open(std::string& error);
  // The server is PipeWire's, for PulseAudio's clients.
  bool onPipewire() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zq::host
