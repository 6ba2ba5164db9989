#pragma once
// Play: the start of play and the round loop, the hero, the snake, the
// fruit, the end of a turn and the set-up of games and rounds. Operations
// that do not return to their caller hand back the next stage instead.

#include <array>
#include <optional>
#include <string_view>

#include "play/stage.h"
#include "services/screen.h"

namespace zq {
struct Game;
}

namespace zq::play {

Stage startGame(Game& g);
Stage roundAdvance(Game& g);
Stage roundSetUp(Game& g);
Stage startPlay(Game& g);  // runs the round loop until a stage change
Stage gameOver(Game& g);

void resumePrompt(Game& g);
void flashBoard(Game& g);

// The four-frame jump shared by the hero, the snake and the fruit; an empty
// note plays nothing.
void arcJump(Game& g, const services::SpriteImage& image, int sx, int sy, int tx, int ty,
             const std::array<std::string_view, 4>& notes, bool finalPause);

}  // namespace zq::play
