// Any bytes as "ZQ.SCO": the names and scores are read as at start-up, and
// a damaged file gives a numbered error, never a crash.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/errors.h"
#include "services/files.h"
#include "services/machine.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(folder() / "ZQ.SCO", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  zq::services::Machine m;
  m.files.folder = folder();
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
