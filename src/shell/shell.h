#pragma once
// The program shell: start-up, the title sequence, the main menu and the
// driver that runs the stages of a run one after the other.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Shows an error that ends the program in a box on the last screen, and
// returns when the player has seen it (the host says when).
void showError(Game& g, const std::string& message);
// The lines a message is shown in, at most `width` characters each: broken
// at spaces, and a word too long for a line (a path) after a slash or else
// where the line is full.
std::vector<std::string> wrapMessage(std::string_view message, std::size_t width);

}  // namespace zq::shell
