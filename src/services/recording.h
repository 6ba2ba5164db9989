#pragma once
// Recorded input (--record, --replay) and the sound log (--sound-log).

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"

namespace zq::services {

// One line of a recording: an input event, or a screenshot request.
struct ReplayLine {
  std::int64_t us = 0;  // game clock time
  bool shot = false;
  host::Event event;
  std::string shotFile;
};

struct Recording {
  std::unique_ptr<std::ostream> record;    // --record: events as the game took them
  std::vector<ReplayLine> replay;          // --replay: fed back at their times
  std::size_t nextReplay = 0;
  std::unique_ptr<std::ostream> soundLog;  // --sound-log: one line per sound as it starts
};

}  // namespace zq::services
