#pragma once
// The sound through PipeWire, on a stream of the game's own in PipeWire's
// graph: each cycle of the graph asks for what it plays next and says when
// that is heard, so every sound is placed on the game clock by when it is
// heard, through the graph's changes of its cycle; a server that goes away
// leaves the game silent until it is back.

#include <cstdint>
#include <memory>
#include <string>

#include "host/sound_feed.h"

namespace zq::host {

class PipewireStream {
 public:
  // `realUs` is the clock the feed's origin is on.
  PipewireStream(SoundFeed& feed, std::int64_t (*realUs)());
  ~PipewireStream();
  PipewireStream(const PipewireStream&) = delete;
  PipewireStream& operator=(const PipewireStream&) = delete;
  // false when no PipeWire server takes the stream (error says why);
  // nothing is left running.
  bool open(std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zq::host
