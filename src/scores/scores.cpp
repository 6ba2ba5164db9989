// The five best scores: loading them at start-up (creating a missing file),
// taking a new entry at the end of a game, and writing the file again. Games
// that share a folder take turns with the file, and each new entry goes
// into the table as it is on the disk at that moment.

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

using Names = std::array<std::string, play::highScoreEntries>;

// Five names of 255 characters and five scores as long, each line ending
// in CR LF, and the end-of-file byte: no table is longer, so no more of a
// file is read (a huge damaged one is refused as quickly as a small one).
constexpr std::size_t longestTable = 2 * play::highScoreEntries * (255 + 2) + 1;

void writeTable(Game& g, const Names& names, const Scores& scores) {
  services::fileOpenOutput(g.m, scoreFileName);
  for (int i = 0; i < play::highScoreEntries; ++i) {
    services::fileWriteLine(g.m, names[i]);
    services::fileWriteNumber(g.m, scores[i]);
  }
  services::fileClose(g.m);
}

void openForReading(Game& g) {
  try {
    services::fileOpenInput(g.m, scoreFileName, longestTable);
  } catch (const services::ServiceError& e) {
    if (e.number() != services::errorFileNotFound) throw;
    // The first run: five empty entries, written out and read back.
    writeTable(g, {}, {});
    services::fileOpenInput(g.m, scoreFileName, longestTable);
  }
}

void readEntries(Game& g, Names& names, Scores& scores) {
  for (int i = 0; i < play::highScoreEntries; ++i) {
    names[i] = services::fileReadLine(g.m);
    scores[i] = services::fileReadNumber(g.m);
  }
  services::fileClose(g.m);
}

}  // namespace

int placeOf(const Scores& scores, int score) {
  for (int p = 1; p <= play::highScoreEntries; ++p) {
    if (scores[p - 1] < score) return p;
  }
  return 0;
}

// A short or damaged file is an error that names the file and its line; the
// table stays as it was and the file is not touched.
void loadHighScores(Game& g) {
  const services::FileLock lock(g.m, scoreFileName);
  // Only while no other game can be saving is a temporary file a leftover.
  if (lock.held()) services::fileRemoveLeftover(g.m, scoreFileName);
  openForReading(g);
  Names names;
  Scores scores{};
  readEntries(g, names, scores);
  g.state.highNames = names;
  g.state.highScores = scores;
}

void saveHighScores(Game& g) { writeTable(g, g.state.highNames, g.state.highScores); }

namespace {

// Enters `name` and `score` into the table as it is on the disk now, saves
// that and makes it the game's table.
void saveHighScore(Game& g, const std::string& name, int score) {
  const services::FileLock lock(g.m, scoreFileName);
  play::GameState& s = g.state;
  try {
    services::fileOpenInput(g.m, scoreFileName, longestTable);
    Names names;
    Scores scores{};
    readEntries(g, names, scores);
    s.highNames = names;
    s.highScores = scores;
  } catch (const services::ServiceError&) {
    // Gone or damaged since start-up: the table this game has takes its place.
    g.m.files.open.reset();
  }
  if (const int position = placeOf(s.highScores, score); position != 0) {
    for (int j = play::highScoreEntries - 1; j >= position; --j) {
      s.highNames[j] = s.highNames[j - 1];
      s.highScores[j] = s.highScores[j - 1];
    }
    s.highNames[position - 1] = name;
    s.highScores[position - 1] = score;
  }
  saveHighScores(g);
}

}  // namespace

play::Stage enterHighScore(Game& g) {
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
  const std::string name = services::readLine(g.m, "");
  saveHighScore(g, name, s.score);
  return play::Stage::mainMenu;
}

}  // namespace zq::scores
