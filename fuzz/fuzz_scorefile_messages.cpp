// Any bytes as "ZQ.SCO", loaded as at start-up: a damaged file's message is
// short and printable, whatever the bytes, so that it fits a message box and
// a terminal shows it as it is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "play/game.h"
#include "score_file_input.h"
#include "scores/scores.h"
#include "services/errors.h"

namespace {

// The file's name and line, the longest wording and a shown field.
constexpr std::size_t longestMessage = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto g = std::make_unique<zq::Game>();
  g->m.files.folder = scoreFileFolder(data, size);
  try {
    zq::scores::loadHighScores(*g);
  } catch (const zq::services::ServiceError& e) {
    const std::string message = e.what();
    if (message.size() > longestMessage) std::abort();
    for (char c : message) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) std::abort();
    }
  }
  return 0;
}
