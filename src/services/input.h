#pragma once
// The keyboard queue, the two joysticks and the typed line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zq::services {

struct Machine;

// Keys the queue holds without growing.
inline constexpr std::size_t typeAhead = 64;

// The keys waiting for readKey, oldest first, two bytes a key. The storage
// of the keys read is used again, so that typing and reading keys takes no
// new storage once the queue has held as many keys as are typed ahead.
class KeyQueue {
 public:
  KeyQueue() { keys_.reserve(typeAhead); }
  bool empty() const { return next_ == keys_.size(); }
  std::size_t size() const { return keys_.size() - next_; }
  // A key is one character, or character 0 and the scan code.
  void push_back(std::string_view key) {
    keys_.push_back({key.empty() ? '\0' : key[0], key.size() > 1 ? key[1] : '\0'});
  }
  template <class... Args>
  void emplace_back(Args&&... args) {
    push_back(std::string(std::forward<Args>(args)...));
  }
  // Takes out the oldest key; the queue must not be empty.
  std::string take();

 private:
  std::vector<std::array<char, 2>> keys_;
  std::size_t next_ = 0;  // the oldest key not read yet
};

struct Keyboard {
  KeyQueue queue;
};

// The longest line readLine takes.
inline constexpr std::size_t lineLimit = 255;

struct Joysticks {
  std::array<int, 4> axes{};     // last sample: A x, A y, B x, B y
  std::array<int, 4> current{};  // the devices' positions now
  std::array<bool, 2> held{};    // button 1 of A and B held now
  std::array<bool, 2> latch{};   // pressed since last read
  std::array<bool, 2> attached{};
  bool buttonsEnabled = false;
  std::int64_t lastTick = 0;  // the clock tick at which the buttons were last sampled
};

// "" when no key waits; one character; or character 0 and the scan code.
std::string readKey(Machine& m);
int readStick(Machine& m, int axis);
bool readButton(Machine& m, int n);
void enableButtons(Machine& m);
std::string readLine(Machine& m, std::string_view prompt);
// Tells the machine which keys jump (up-left, up-right, down-left,
// down-right), for a machine that shows its own keys.
void jumpKeysChosen(Machine& m, const std::array<std::string, 4>& keys);
// Tells the machine that the game waits at its main menu.
void atMenu(Machine& m);

}  // namespace zq::services
