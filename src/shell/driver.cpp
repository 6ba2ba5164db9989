/*
 * Runs the program as a chain of stages: a stage's function returns the stage that follows, which
 * picks the next call, until quit comes up.
 */
#include "play/game.h"
#include "play/play.h"
#include "shell/shell.h"

namespace zq::shell {

play::Stage runStage(Game& g, play::Stage stage) {
  switch (stage) {
    case play::Stage::titleSequence:
      return titleSequence(g);
    case play::Stage::mainMenu:
      return mainMenu(g);
    case play::Stage::startGame:
      return play::startGame(g);
    case play::Stage::roundSetUp:
      return play::roundSetUp(g);
    case play::Stage::startPlay:
      return play::startPlay(g);
    case play::Stage::roundAdvance:
      return play::roundAdvance(g);
    case play::Stage::gameOver:
      return play::gameOver(g);
    case play::Stage::quit:
      break;
  }
  return play::Stage::quit;
}

void runStages(Game& g, play::Stage first) {
  // Starting with quit runs nothing; an exception thrown by a stage also ends the loop and passes
  // to the caller.
  for (play::Stage stage = first; stage != play::Stage::quit;) stage = runStage(g, stage);
}

}  // namespace zq::shell
