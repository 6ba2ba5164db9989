// Feeds arbitrary command strings to the graphics command language; any
// input must either draw or fail with a service error, never misbehave.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "services/errors.h"
#include "services/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto m = std::make_unique<zq::services::Machine>();
  zq::services::setScreenMode(*m);
  std::string_view commands(reinterpret_cast<const char*>(data), size);
  try {
    zq::services::drawCommands(*m, commands);
    zq::services::paintRegionRelative(*m, 0, 0, 1, 3);
  } catch (const zq::services::ServiceError&) {
  }
  return 0;
}
