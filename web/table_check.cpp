// A table the player loads into the page is checked as the game checks the
// one it starts with: read by the game's own code, from ZQ.SCO in the
// current folder (the page's copy of the table, in a folder of its own).

#include <exception>
#include <memory>
#include <string>

#include "play/game.h"
#include "scores/scores.h"
#include "services/errors.h"

// The game's report on the table, empty when the game would play with it.
extern "C" __attribute__((used)) const char* zq_check_table() {
  static std::string report;
  auto g = std::make_unique<zq::Game>();
  try {
    zq::scores::loadHighScores(*g);
    report.clear();
  } catch (const zq::services::ServiceError& e) {
    report = e.report();
  } catch (const std::exception& e) {
    report = e.what();
  }
  return report.c_str();
}
