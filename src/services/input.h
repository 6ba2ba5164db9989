#pragma once
// The keyboard queue, the two joysticks and the typed line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zq::services {

struct Machine;

struct Keyboard {
  std::deque<std::string> queue;  // keys waiting for readKey, oldest first
};

// The longest line readLine takes.
inline constexpr std::size_t lineLimit = 255;

struct Joysticks {
  std::array<int, 4> axes{};              // last sample: A x, A y, B x, B y
  std::array<int, 4> current{};           // the devices' positions now
  std::array<bool, 2> held{};             // button 1 of A and B held now
  std::array<bool, 2> latch{};            // pressed since last read
  std::array<bool, 2> attached{};
  bool buttonsEnabled = false;
  std::int64_t lastTick = 0;              // the clock tick at which the buttons were last sampled
};

// "" when no key waits; one character; or character 0 and the scan code.
std::string readKey(Machine& m);
int readStick(Machine& m, int axis);
bool readButton(Machine& m, int n);
void enableButtons(Machine& m);
std::string readLine(Machine& m, std::string_view prompt);

}  // namespace zq::services
