#pragma once
// The high-score table and its file "ZQ.SCO".

#include <array>

#include "play/game_state.h"
#include "play/stage.h"

namespace zq {
struct Game;
}

namespace zq::scores {

inline constexpr const char* scoreFileName = "ZQ.SCO";

using Scores = std::array<int, play::highScoreEntries>;

// The place (1 to 5) that `score` takes in a table of `scores`, 0 for none.
int placeOf(const Scores& scores, int score);

void loadHighScores(Game& g);
// Asks for the name of a new high score and saves it; always ends in the menu.
play::Stage enterHighScore(Game& g);
// Writes the table the game has.
void saveHighScores(Game& g);

}  // namespace zq::scores
