#pragma once
// The high-score table and its file "ZQ.SCO".

#include "play/stage.h"

namespace zq {
struct Game;
}

namespace zq::scores {

inline constexpr const char* scoreFileName = "ZQ.SCO";

void loadHighScores(Game& g);
play::Stage enterHighScore(Game& g, int position);  // always ends in the menu
void saveHighScores(Game& g);

}  // namespace zq::scores
