// The game in its window, as zq plays it, with a probe between the services
// and the window: after each wait it notes how far real time (since the
// window opened) stands from the game clock. Writes "<game ms> <real minus
// game ms>" lines to the log, one per 10 ms of game time, after a first
// line "origin US" (the steady clock when the window opened) and before a
// last line "waits N" with the number of waits.
//
//   zq_clock_probe LOG UNTIL_MS [REPLAY|- [SOUND_LOG]]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "play/game.h"
#include "services/errors.h"
#include "services/recording.h"
#include "shell/shell.h"

namespace {

using namespace zq;

std::int64_t steadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class ClockProbe final : public host::Host {
 public:
  explicit ClockProbe(std::unique_ptr<host::Host> inner)
      : inner_(std::move(inner)), originUs_(steadyUs()) {}

  void present(std::span<const std::uint8_t> pixels,
               const std::array<host::Rgb, 4>& colours) override {
    inner_->present(pixels, colours);
  }
  void waitUntil(std::int64_t gameUs) override {
    inner_->waitUntil(gameUs);
    ++waits;
    if (gameUs >= nextUs_) {
      samples.push_back({gameUs, steadyUs() - originUs_ - gameUs});
      nextUs_ = gameUs + 10'000;
    }
  }
  void takeEvents(std::vector<host::Event>& out) override { inner_->takeEvents(out); }
  void queueSound(int frequency, int units, std::int64_t start) override {
    inner_->queueSound(frequency, units, start);
  }
  void clearSound(std::int64_t at) override { inner_->clearSound(at); }
  void showError(const std::string& title, const std::string& message) override {
    inner_->showError(title, message);
  }

  struct Sample {
    std::int64_t gameUs;
    std::int64_t realMinusGameUs;
  };
  std::vector<Sample> samples;
  long waits = 0;
  std::int64_t originUs() const { return originUs_; }

 private:
  std::unique_ptr<host::Host> inner_;
  std::int64_t originUs_;
  std::int64_t nextUs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: zq_clock_probe LOG UNTIL_MS [REPLAY|- [SOUND_LOG]]\n", stderr);
    return 2;
  }
  std::string error;
  auto window = host::openWindowHost(host::WindowOptions{}, error);
  if (!window) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  auto probe = std::make_unique<ClockProbe>(std::move(window));
  ClockProbe& p = *probe;
  auto game = std::make_unique<Game>();
  game->m.host = std::move(probe);
  if (argc > 3 && std::string(argv[3]) != "-") services::loadReplay(game->m, argv[3]);
  if (argc > 4) services::startSoundLog(game->m, argv[4]);
  game->m.clock.untilUs = std::atoll(argv[2]) * 1000;
  try {
    shell::startUp(*game);
    shell::runStages(*game, play::Stage::titleSequence);
  } catch (const services::RunEnded&) {
  } catch (const services::QuitRequested&) {
  }
  FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) return 1;
  std::fprintf(log, "origin %lld\n", static_cast<long long>(p.originUs()));
  for (const auto& s : p.samples) {
    std::fprintf(log, "%.3f %.3f\n", static_cast<double>(s.gameUs) / 1000,
                 static_cast<double>(s.realMinusGameUs) / 1000);
  }
  std::fprintf(log, "waits %ld\n", p.waits);
  std::fclose(log);
  return 0;
}
