// The command-line build for node has no window: it plays only headless.

#include "host/host.h"

namespace zq::host {

std::unique_ptr<Host> openWindowHost(const WindowOptions&, std::string& error) {
  error = "this build has no window";
  return nullptr;
}

}  // namespace zq::host
