#pragma once
// The program shell: start-up, the title sequence, the main menu and the
// driver that runs the stages of a run one after the other.

#include "play/stage.h"

namespace zq {
struct Game;
}

namespace zq::shell {

// The start-up sequence up to QUIB's jump to the top of the pyramid.
void startUp(Game& g);
play::Stage titleSequence(Game& g);
play::Stage mainMenu(Game& g);
// Runs one stage and names the next.
play::Stage runStage(Game& g, play::Stage stage);
// Runs stages from `first` until one asks to quit.
void runStages(Game& g, play::Stage first);

}  // namespace zq::shell
