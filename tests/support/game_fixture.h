#pragma once
// A game context as start-up leaves it, on a headless host that can also
// keep the frames it was shown and the deepest stack it was called from.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "host/host.h"
#include "play/game.h"
#include "play/play.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/random.h"
#include "services/recording.h"
#include "services/screen.h"
#include "services/sound.h"

namespace zq::testing {

class ProbeHost : public host::Host {
 public:
  explicit ProbeHost(std::unique_ptr<host::Host> inner) : inner_(std::move(inner)) {}

  void present(std::span<const std::uint8_t> pixels,
               const std::array<host::Rgb, 4>& colours) override {
    if (keepFrames) {
      frames.emplace_back(pixels.begin(), pixels.end());
      frameColours.push_back(colours);
      frameTimesUs.push_back(clockUs);
    }
    inner_->present(pixels, colours);
  }
  void waitUntil(std::int64_t gameUs) override {
    clockUs = gameUs;
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (lowestFrame == 0 || here < lowestFrame) lowestFrame = here;
    inner_->waitUntil(gameUs);
  }
  void takeEvents(std::vector<host::Event>& out) override { inner_->takeEvents(out); }
  void queueSound(int frequency, int units, std::int64_t start) override {
    if (keepSounds) sounds.push_back({frequency, units});
    inner_->queueSound(frequency, units, start);
  }
  void clearSound(std::int64_t at) override {
    if (keepSounds) sounds.push_back({});
    inner_->clearSound(at);
  }
  void showError(const std::string& title, const std::string& message) override {
    inner_->showError(title, message);
  }

  bool keepFrames = false;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::array<host::Rgb, 4>> frameColours;  // the colours each frame was shown in
  std::vector<std::int64_t> frameTimesUs;              // the game clock when it was shown
  // Every sound handed to the speaker in order; {0, 0} when it was silenced.
  bool keepSounds = false;
  std::vector<std::pair<int, int>> sounds;
  std::uintptr_t lowestFrame = 0;  // 0 until the clock first waits
  std::int64_t clockUs = 0;        // the game clock as the last wait left it

 private:
  std::unique_ptr<host::Host> inner_;
};

inline ProbeHost& probe(Game& g) { return static_cast<ProbeHost&>(*g.m.host); }

// The state that start-up and the title sequence leave behind: screen and
// colours, keys, joystick centre, tables, the three captured pieces,
// background sound, and tile 0 reading as finished.
inline std::unique_ptr<Game> newGame() {
  auto g = std::make_unique<Game>();
  g->m.host = std::make_unique<ProbeHost>(host::openHeadlessHost());
  services::enableButtons(g->m);
  services::setScreenMode(g->m);
  play::GameState& s = g->state;
  s.background = 0;
  s.palette = 1;
  s.joyCentreX = 50;
  s.joyCentreY = 50;
  s.keyUpRight = "8";
  s.keyUpLeft = "7";
  s.keyDownLeft = "4";
  s.keyDownRight = "5";
  services::setColours(g->m, 0, 1);
  services::clearScreen(g->m);
  board::readBoardTables(*g);
  board::drawPieces(*g);
  services::playMusic(g->m, "mbt250l16");
  g->tiles[0].leftColour = 3;
  g->tiles[0].rightColour = 3;
  g->tiles[0].topColour = 3;
  services::clearScreen(g->m);
  return g;
}

// A round set up as after its intermission screen, its first hero on tile 1.
inline void beginRound(Game& g, int round, int playersLeft = 3) {
  play::GameState& s = g.state;
  s.round = round;
  s.playersLeft = playersLeft;
  s.fruitThreshold = 0.95F - 0.05F * static_cast<float>(round - 1);
  g.m.keyboard.queue.push_back(" ");
  play::roundSetUp(g);
  play::setUpPlay(g);
}

// Keeps the snake off the board and the fruit from starting.
inline void keepPiecesAway(Game& g) {
  g.state.snakeMinTiles = 99;
  g.state.fruitThreshold = 2.0F;
}

// Puts the hero, the snake or the fruit on a tile, as the game shows it there.
inline void putHeroOn(Game& g, int tile) {
  play::GameState& s = g.state;
  s.heroTile = tile;
  s.heroX = g.tiles[tile].x - board::pieceLeftOfTile;
  s.heroY = g.tiles[tile].y - board::pieceAboveTile;
  services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
}

inline void putSnakeOn(Game& g, int tile) {
  play::GameState& s = g.state;
  s.snakeTile = tile;
  s.snakeX = g.tiles[tile].x - board::pieceLeftOfTile;
  s.snakeY = g.tiles[tile].y - board::pieceAboveTile;
  services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
}

inline void putFruitOn(Game& g, int tile) {
  play::GameState& s = g.state;
  s.fruitTile = tile;
  s.fruitX = g.tiles[tile].x - board::pieceLeftOfTile;
  s.fruitY = g.tiles[tile].y - board::pieceAboveTile;
  services::placeImage(g.m, s.fruitX, s.fruitY, g.fruitImage);
}

// A key (a recording's key name: "5", "space", "enter") that reaches the
// game `ms` milliseconds of game clock from now, after those already due.
inline void pressAfter(Game& g, std::int64_t ms, const std::string& key) {
  std::int64_t at = g.m.clock.nowUs / 1000 + ms;
  auto& replay = g.m.recording.replay;
  at = std::max(at, replay.lastUs() / 1000);
  services::Replay typed = services::parseReplay(std::to_string(at) + " key " + key + "\n");
  while (!typed.finished()) replay.add(typed.take());
}

// The colours the screen shows on the left, right and top faces of a tile.
inline std::array<int, 3> shownFaces(const Game& g, int tile) {
  const board::Tile& t = g.tiles[tile];
  return {services::pixelAt(g.m.screen, t.x - 7, t.y + 14),
          services::pixelAt(g.m.screen, t.x + 7, t.y + 14),
          services::pixelAt(g.m.screen, t.x, t.y + 7)};
}

inline std::array<int, 3> storedFaces(const Game& g, int tile) {
  const board::Tile& t = g.tiles[tile];
  return {t.leftColour, t.rightColour, t.topColour};
}

// A blank screen with one image on it, as a presented frame shows it.
inline std::vector<std::uint8_t> imageAlone(const services::SpriteImage& image, int x, int y) {
  services::Machine scratch;
  services::setScreenMode(scratch);
  services::clearScreen(scratch);
  services::placeImage(scratch, x, y, image);
  return {scratch.screen.pixels.begin(), scratch.screen.pixels.end()};
}

// How many random numbers were drawn to get from one state to another.
inline int drawsBetween(std::uint32_t from, std::uint32_t to) {
  services::Machine scratch;
  scratch.random.x = from;
  for (int n = 0; n < 100'000; ++n) {
    if (scratch.random.x == to) return n;
    services::randomFraction(scratch);
  }
  return -1;
}

// The state from which the generator's next step leads to state `next`.
inline std::uint32_t stateBefore(std::uint32_t next) {
  services::Machine scratch;
  for (std::uint32_t x = 0; x < (1U << 24); ++x) {
    scratch.random.x = x;
    services::randomFraction(scratch);
    if (scratch.random.x == next) return x;
  }
  return next;  // not reached: every state has one before it
}

// The state from which the next number drawn is exactly `value` (a
// multiple of 1/2^24 in [0, 1)).
inline std::uint32_t stateGiving(float value) {
  return stateBefore(static_cast<std::uint32_t>(value * static_cast<float>(1U << 24)));
}

// The next `n` numbers the generator gives from a state.
inline std::vector<float> drawsFrom(std::uint32_t state, int n) {
  services::Machine scratch;
  scratch.random.x = state;
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(services::randomFraction(scratch));
  return out;
}

}  // namespace zq::testing
