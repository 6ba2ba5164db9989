#pragma once
// Recorded input (--record, --replay) and the sound log (--sound-log).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"
#include "services/replay.h"

namespace zq::services {

// The events one moment of the game takes without its storage growing.
inline constexpr std::size_t eventsPerMoment = 64;

inline std::vector<host::Event> eventStorage() {
  std::vector<host::Event> events;
  events.reserve(eventsPerMoment);
  return events;
}

struct Recording {
  std::unique_ptr<host::Log> record;  // --record: events as the game took them
  std::string recordName;
  Replay replay;  // --replay: fed back at their times
  // The clock time at which input was last taken: input is taken once per
  // clock time, so a recorded time names one moment of the game.
  std::int64_t lastTakenUs = -1;
  // The events of one moment, in storage kept from moment to moment.
  std::vector<host::Event> arrived = eventStorage();
  std::unique_ptr<host::Log> soundLog;  // --sound-log: one line per sound as it starts
  std::string soundLogName;
};

}  // namespace zq::services

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace zq::services {

struct Machine;

// A malformed line of a recording: `line` counts from 1.
class ReplayError : public std::runtime_error {
 public:
  ReplayError(std::int64_t line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

// The longest line a replay may hold, its line feed not counted: far more
// than any recording's line, and still a bound on what one line can take.
inline constexpr std::size_t longestReplayLine = std::size_t{16} << 20;

// A recording or a sound log that could not be written: the run ends.
class LogWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws LogWriteError naming `what` (such as "the sound log") and `file`
// when `out` failed.
void checkWritten(bool written, const std::string& what, const std::string& file);

// Reads a recording's text; throws ReplayError on the first malformed line.
Replay parseReplay(std::string_view text);

// The text of one line, "<ms> <event>", as parseReplay reads it back.
std::string formatReplayLine(const ReplayLine& line);

void startRecording(Machine& m, const std::filesystem::path& file);
// Writes an event that reached the game to the recording, at the clock's time.
void recordEvent(Machine& m, const host::Event& e);
void loadReplay(Machine& m, const std::filesystem::path& file);
// The game clock time of the last replayed line (0 when there is none).
std::int64_t replayEndUs(const Machine& m);
void startSoundLog(Machine& m, const std::filesystem::path& file);

}  // namespace zq::services
