// No window, no sound device, no input of its own: the clock runs as fast
// as the work allows and input comes from a recording, above this layer.

#include <cstdio>

#include "host/host.h"
#include "host/signals.h"

namespace zq::host {
namespace {

class HeadlessHost final : public Host {
 public:
  void present(std::span<const std::uint8_t>, const std::array<Rgb, 4>&) override {}
  void waitUntil(std::int64_t) override {}
  // An end signal is its only input, as often as it is asked.
  void takeEvents(std::vector<Event>& out) override {
    if (endSignalled()) out.push_back(Event{.kind = EventKind::quit});
  }
  void queueSound(int, int, std::int64_t) override {}
  void clearSound(std::int64_t) override {}
  void showError(const std::string&, const std::string&) override {}
};

}  // namespace

std::unique_ptr<Host> openHeadlessHost() { return std::make_unique<HeadlessHost>(); }

}  // namespace zq::host
