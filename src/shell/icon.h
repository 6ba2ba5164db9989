#pragma once
// The game's icon: QUIB as the game draws him, on a transparent ground.

#include <cstdint>
#include <vector>

namespace zq::shell {

// The sizes the desktop's icon theme is given.
inline constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The sizes the window offers its window manager.
inline constexpr int windowIconSizes[] = {16, 24, 32, 48, 64, 128};

struct Icon {
  int size = 0;
  std::vector<std::uint8_t> rgba;  // size * size pixels of red, green, blue, opacity
};

// A square icon of `size` pixels.
Icon drawIcon(int size);

}  // namespace zq::shell
