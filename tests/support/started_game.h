#pragma once
// A game context as start-up leaves it for the screens: buttons sampled,
// sound in the background, tables read and the pieces captured.

#include <memory>

#include "board/board.h"
#include "play/game.h"
#include "screen_probe.h"
#include "services/input.h"
#include "services/screen.h"

namespace zq::testing {

inline std::unique_ptr<Game> startedGame() {
  auto g = std::make_unique<Game>();
  services::enableButtons(g->m);
  services::setScreenMode(g->m);
  g->m.sound.background = true;
  board::readBoardTables(*g);
  board::drawPieces(*g);
  services::clearScreen(g->m);
  return g;
}

// Is the image shown at (x, y) on an otherwise clear area?
inline bool showsImage(const services::Screen& s, const services::SpriteImage& image, int x,
                       int y) {
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 31; ++i) {
      if (services::pixelAt(s, x + i, y + j) != imagePixel(image, i, j)) return false;
    }
  }
  return true;
}

}  // namespace zq::testing
