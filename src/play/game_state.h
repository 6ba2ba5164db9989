#pragma once
// The one record of everything the game remembers between operations.
// Numbers the game keeps are 16-bit in range; they are held in int and the
// few counters that could run past 32767 (score, passCount) stop there.

#include <array>
#include <string>

namespace zq::play {

inline constexpr int highScoreEntries = 5;

struct GameState {
  int round = 0;
  int score = 0;
  int playersLeft = 0;
  int tilesDone = 0;
  int heroTile = 0;
  int snakeTile = 0;
  int fruitTile = 0;
  int heroX = 0;
  int heroY = 0;
  int snakeX = 0;
  int snakeY = 0;
  int fruitX = 0;
  int fruitY = 0;
  std::string direction;  // "UR", "UL", "LL", "LR" or "NM"
  int passCount = 0;
  int lastSnakeMove = 0;
  bool heroLanded = false;
  int bonusBase = 0;
  int snakeMinTiles = 0;
  int snakeMinPasses = 0;
  int snakeMoveInterval = 0;
  int passDelay = 0;
  float fruitThreshold = 0.0F;
  int background = 0;
  int palette = 0;
  bool joystickOn = false;
  int joyCentreX = 0;
  int joyCentreY = 0;
  std::string keyUpRight;
  std::string keyUpLeft;
  std::string keyDownLeft;
  std::string keyDownRight;
  bool testMode = false;
  bool demoMode = false;
  // Entries 1..5 of the high-score table are elements 0..4.
  std::array<std::string, highScoreEntries> highNames;
  std::array<int, highScoreEntries> highScores{};
};

// Largest value a 16-bit counter may hold.
inline constexpr int counterMax = 32767;

// Adds to a counter that stops at counterMax instead of wrapping.
inline int addCounter(int value, int amount) {
  return value > counterMax - amount ? counterMax : value + amount;
}

}  // namespace zq::play
