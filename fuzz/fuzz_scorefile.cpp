// Any bytes as "ZQ.SCO": the names and scores are read as at start-up, and
// a damaged file gives a numbered error, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "score_file_input.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zq::services::Machine m;
  m.files.folder = scoreFileFolder(data, size);
  try {
    zq::services::fileOpenInput(m, "ZQ.SCO");
    for (int i = 0; i < 5; ++i) {
      std::string name = zq::services::fileReadLine(m);
      int score = zq::services::fileReadNumber(m);
      if (name.size() > 255 || score < -32768 || score > 32767) std::abort();
    }
    zq::services::fileClose(m);
  } catch (const zq::services::ServiceError& e) {
    int n = e.number();
    if (n != zq::services::errorReadPastEnd && n != zq::services::errorInvalidArgument) {
      std::abort();
    }
  }
  return 0;
}
