#pragma once
// The lines of a replay, kept packed as they play: a few bytes a line and one
// byte a character of a `text` line, so that a replay of hours or a huge
// typed line takes little memory.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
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

class Replay {
 public:
  // Lines come in the order of their times.
  void add(const ReplayLine& line);
  // The keys of a `text` line, each one key typed at `us`.
  void addText(std::int64_t us, std::string_view characters);

  bool empty() const { return blocks_.empty(); }
  bool finished() const { return nextUs_ == never; }
  // The next line is due at the game clock time `us`.
  bool due(std::int64_t us) const { return nextUs_ <= us; }
  // The time of the last line added (0 when there is none).
  std::int64_t lastUs() const { return lastUs_; }
  // Takes the next line, which stays valid until the next call.
  const ReplayLine& take();

 private:
  static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

  void append(std::int64_t us, const std::uint8_t* head, std::size_t headSize,
              std::string_view payload = {});
  void arrive();  // the cursor is on a new record: its time becomes nextUs_

  std::vector<std::vector<std::uint8_t>> blocks_;
  std::int64_t lastUs_ = 0;
  // The cursor: the record it stands on and how far into a `text` record.
  std::size_t block_ = 0;
  std::size_t offset_ = 0;
  std::size_t typed_ = 0;
  std::int64_t takenUs_ = 0;  // the time of the record before the cursor
  std::int64_t nextUs_ = never;
  ReplayLine current_;
};

}  // namespace zq::services
