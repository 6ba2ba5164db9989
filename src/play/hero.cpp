// QUIB's jumps, his fall off the pyramid, his capture, and the end of a game.

#include "play/game.h"
#include "play/play.h"
#include "scores/scores.h"
#include "services/clock.h"
#include "services/screen.h"
#include "services/sound.h"

namespace zq::play {

namespace {

constexpr int fallStep = 4;
constexpr int lowestDropY = 160;

// The falling tone of a capture: 500 Hz down to 200 Hz.
void fallingTone(Game& g) {
  // Both ends sound, so this is 31 tones.
  for (int f = 500; f >= 200; f -= 10) services::playTone(g.m, f, 0.5);
}

}  // namespace

std::optional<Stage> heroJump(Game& g, std::string_view code) {
  GameState& s = g.state;
  int n = neighbourOf(g, s.heroTile, code);
  // No tile that way: the code's second letter, L or R, picks the side he falls off.
  if (n == 0) return heroFall(g, code[1]);
  // The code's letters give the signs: "UL" from (100, 60) lands at (85, 46).
  int tx = s.heroX + (code[1] == 'R' ? 15 : -15);
  int ty = s.heroY + (code[0] == 'U' ? -14 : 14);
  arcJump(g, g.heroImage, s.heroX, s.heroY, tx, ty, {"n20", "", "", ""}, false);
  s.heroLanded = true;
  s.heroX = tx;
  s.heroY = ty;
  s.heroTile = n;
  return std::nullopt;
}

// Expects the hero still drawn at heroX, heroY. Placing the image again at the same spot takes it
// off, so the first call lifts him from his tile and each later pair shows and removes him.
Stage heroFall(Game& g, char side) {
  GameState& s = g.state;
  services::playMusic(g.m, "n20");
  int step = side == 'R' ? fallStep : -fallStep;
  services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
  // Six steps out and up, then six out and down: falling right from (100, 60) he reaches (124,
  // 54), then (148, 72).
  for (int i = 0; i < 6; ++i) {
    s.heroX += step;
    s.heroY -= 1;
    services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
    services::pause(g.m, 20);
    services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
    services::playMusic(g.m, "n30");
  }
  for (int i = 0; i < 6; ++i) {
    s.heroX += step;
    s.heroY += 3;
    services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
    services::pause(g.m, 20);
    services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
    services::playMusic(g.m, "n20");
  }
  // Straight down from there: from 72 he is last drawn at 159, and heroY ends at 162.
  while (s.heroY <= lowestDropY) {
    // Too short to sound: each of these only silences the speaker.
    services::playTone(g.m, 300 - s.heroY, 0.005);
    services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
    services::pause(g.m, 10);
    services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
    s.heroY += 3;
  }
  services::playTone(g.m, 50, 0);
  resumePrompt(g);
  return Stage::startPlay;
}

// Two colour changes of a second each between two falling tones; the round's own colours are put
// back from the state before the prompt.
Stage heroCaught(Game& g) {
  fallingTone(g);
  services::setColours(g.m, 4, 0);
  services::pause(g.m, 1000);
  services::setColours(g.m, 12, 1);
  services::pause(g.m, 1000);
  services::setColours(g.m, g.state.background, g.state.palette);
  fallingTone(g);
  resumePrompt(g);
  return Stage::startPlay;
}

Stage gameOver(Game& g) {
  const GameState& s = g.state;
  // A place of 0 means the score did not make the table.
  if (scores::placeOf(s.highScores, s.score) != 0) return scores::enterHighScore(g);
  return Stage::mainMenu;
}

}  // namespace zq::play
