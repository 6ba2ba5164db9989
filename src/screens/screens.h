#pragma once
// The intermission screens, the instructions and the colour settings.

namespace zq {
struct Game;
}

namespace zq::screens {

void showIntermission(Game& g, int round);
void showInstructions(Game& g);
void colourSettings(Game& g);

}  // namespace zq::screens
