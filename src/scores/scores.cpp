// The five best scores: loading them at start-up (creating a missing file),
// taking a new entry at the end of a game, and writing the file again.

#include "scores/scores.h"

#include <array>
#include <string>

#include "play/game.h"
#include "services/errors.h"
#include "services/files.h"
#include "services/input.h"
#include "services/screen.h"

namespace zq::scores {

namespace {

void writeTable(Game& g, const std::array<std::string, play::highScoreEntries>& names,
                const std::array<int, play::highScoreEntries>& scores) {
  services::fileOpenOutput(g.m, scoreFileName);
  for (int i = 0; i < play::highScoreEntries; ++i) {
    services::fileWriteLine(g.m, names[i]);
    services::fileWriteNumber(g.m, scores[i]);
  }
  services::fileClose(g.m);
}

void openForReading(Game& g) {
  try {
    services::fileOpenInput(g.m, scoreFileName);
  } catch (const services::ServiceError& e) {
    if (e.number() != services::errorFileNotFound) throw;
    // The first run: five empty entries, written out and read back.
    writeTable(g, {}, {});
    services::fileOpenInput(g.m, scoreFileName);
  }
}

}  // namespace

// A short or damaged file is an error that names the file and its line; the
// table stays as it was and the file is not touched.
void loadHighScores(Game& g) {
  services::fileRemoveLeftover(g.m, scoreFileName);
  openForReading(g);
  std::array<std::string, play::highScoreEntries> names;
  std::array<int, play::highScoreEntries> scores{};
  for (int i = 0; i < play::highScoreEntries; ++i) {
    names[i] = services::fileReadLine(g.m);
    scores[i] = services::fileReadNumber(g.m);
  }
  services::fileClose(g.m);
  g.state.highNames = names;
  g.state.highScores = scores;
}

void saveHighScores(Game& g) { writeTable(g, g.state.highNames, g.state.highScores); }

play::Stage enterHighScore(Game& g, int position) {
  play::GameState& s = g.state;
  if (s.demoMode) return play::Stage::mainMenu;
  services::clearScreen(g.m);
  services::printText(g.m, "Congratulations: A NEW HIGH SCORE!", true);
  services::printText(g.m, "Do you wish to enter your", true);
  services::printText(g.m, "name in the ZQ Hall of FAME?", true);
  services::printText(g.m, "Please answer Y for Yes or", true);
  services::printText(g.m, " N for No. (JOYSTICK = NO):");
  for (;;) {
    std::string key = services::readKey(g.m);
    if (key == "Y" || key == "y") break;
    if (key == "N" || key == "n") return play::Stage::mainMenu;
    if (s.joystickOn && (services::readButton(g.m, 1) || services::readButton(g.m, 3))) {
      return play::Stage::mainMenu;
    }
  }
  services::clearScreen(g.m);
  services::printText(g.m, "What is your name:", true);
  std::string name = services::readLine(g.m, "");
  for (int j = play::highScoreEntries - 1; j >= position; --j) {
    s.highNames[j] = s.highNames[j - 1];
    s.highScores[j] = s.highScores[j - 1];
  }
  s.highNames[position - 1] = name;
  s.highScores[position - 1] = s.score;
  saveHighScores(g);
  return play::Stage::mainMenu;
}

}  // namespace zq::scores
