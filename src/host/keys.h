#pragma once
// The keyboard as every window of the game reads it, the desktop's and the
// page's alike: which keys are the window's own and what the others are to
// the game. Keys are named by their USB HID usage, which is also how SDL
// numbers its scan codes; the page names them by their browser code
// ("ArrowUp"), which usageOfCode turns into the same number.

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/host.h"

namespace zq::host {

// The window's own keys; they never reach the game.
enum class WindowKey : std::uint8_t {
  none,
  mute,        // F10
  fullscreen,  // F11, Alt+Enter
  louder,      // Ctrl+Up
  softer,      // Ctrl+Down
  screenshot,  // F12
};

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
};

WindowKey windowKeyOf(int usage, KeyModifiers modifiers);

// The volume follows a held window key; the others act once a press.
inline bool repeats(WindowKey key) { return key == WindowKey::louder || key == WindowKey::softer; }

// A key that means the same to the game whatever the layout: Escape,
// Enter, Backspace, the keypad's digits (whatever the Num Lock state) as
// characters; the cursor, editing and function keys as their PC scan codes.
struct GameKey {
  int character = 0;
  int scanCode = 0;
  bool keypad = false;  // a keypad digit, which may also come as typed text
};
std::optional<GameKey> gameKeyOf(int usage);

// A typed character as the game's key: only those of its font can be typed.
std::optional<Event> typedKey(std::uint32_t character);

Event keyEvent(const GameKey& key);

// The usage of a key by its browser code; 0 for a key none of the above knows.
int usageOfCode(std::string_view code);

}  // namespace zq::host
