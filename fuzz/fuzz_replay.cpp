// Any bytes as a replay file: read as events or refused line by line, and
// every event read writes back as a line that reads as the same event.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  zq::services::Replay lines;
  try {
    lines = zq::services::parseReplay(text);
  } catch (const zq::services::ReplayError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  while (!lines.finished()) {
    std::string written = zq::services::formatReplayLine(lines.take());
    zq::services::Replay again = zq::services::parseReplay(written);
    if (again.finished() || zq::services::formatReplayLine(again.take()) != written) std::abort();
    if (!again.finished()) std::abort();
  }
  return 0;
}
