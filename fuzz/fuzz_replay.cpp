// Any bytes as a replay file: read as events or refused line by line, and
// every event read writes back as a line that reads as the same event.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<zq::services::ReplayLine> lines;
  try {
    lines = zq::services::parseReplay(text);
  } catch (const zq::services::ReplayError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  for (const zq::services::ReplayLine& line : lines) {
    std::string written = zq::services::formatReplayLine(line);
    std::vector<zq::services::ReplayLine> again = zq::services::parseReplay(written);
    if (again.size() != 1 || zq::services::formatReplayLine(again[0]) != written) std::abort();
  }
  return 0;
}
