/*
 * One table ties a key's usage number to its browser code and to what the game receives for it,
 * and two linear searches read it, by usage in find and by code in usageOfCode. windowKeyOf works
 * apart from the table, from the usage and the modifiers. gameKeyOf knows no modifiers, so it
 * still gives Enter for Alt+Enter; a caller has to ask windowKeyOf first and pass the key on when
 * that says none. Typed characters come in through typedKey instead, and keyEvent turns either
 * kind into an Event.
 */
#include "host/keys.h"

#include <array>

namespace zq::host {
namespace {

struct Key {
  int usage;
  std::string_view code;
  GameKey game;
};

constexpr int usageEnter = 40;
constexpr int usageF10 = 67;
constexpr int usageF11 = 68;
constexpr int usageF12 = 69;
constexpr int usageDown = 81;
constexpr int usageUp = 82;
constexpr int usageKeypadEnter = 88;

constexpr GameKey character(int c) { return GameKey{c, 0, false}; }
constexpr GameKey scan(int s) { return GameKey{0, s, false}; }
constexpr GameKey keypad(char digit) { return GameKey{digit, 0, true}; }
// Both numbers are 0, which gameKeyOf reads as "not for the game". The entries stay in the table
// so that usageOfCode can still name these keys.
constexpr GameKey windowOnly{};

constexpr std::array keys{
    Key{usageEnter, "Enter", character(characterEnter)},
    Key{41, "Escape", character(characterEscape)},
    Key{42, "Backspace", character(characterBackspace)},
    Key{58, "F1", scan(59)},
    Key{59, "F2", scan(60)},
    Key{60, "F3", scan(61)},
    Key{61, "F4", scan(62)},
    Key{62, "F5", scan(63)},
    Key{63, "F6", scan(64)},
    Key{64, "F7", scan(65)},
    Key{65, "F8", scan(66)},
    Key{66, "F9", scan(67)},
    Key{usageF10, "F10", windowOnly},
    Key{usageF11, "F11", windowOnly},
    Key{usageF12, "F12", windowOnly},
    Key{73, "Insert", scan(82)},
    Key{74, "Home", scan(71)},
    Key{75, "PageUp", scan(73)},
    Key{76, "Delete", scan(83)},
    Key{77, "End", scan(79)},
    Key{78, "PageDown", scan(81)},
    Key{79, "ArrowRight", scan(77)},
    Key{80, "ArrowLeft", scan(75)},
    Key{usageDown, "ArrowDown", scan(80)},
    Key{usageUp, "ArrowUp", scan(72)},
    Key{usageKeypadEnter, "NumpadEnter", character(characterEnter)},
    Key{89, "Numpad1", keypad('1')},
    Key{90, "Numpad2", keypad('2')},
    Key{91, "Numpad3", keypad('3')},
    Key{92, "Numpad4", keypad('4')},
    Key{93, "Numpad5", keypad('5')},
    Key{94, "Numpad6", keypad('6')},
    Key{95, "Numpad7", keypad('7')},
    Key{96, "Numpad8", keypad('8')},
    Key{97, "Numpad9", keypad('9')},
    Key{98, "Numpad0", keypad('0')},
};

const Key* find(int usage) {
  for (const Key& k : keys) {
    if (k.usage == usage) return &k;
  }
  return nullptr;
}

}  // namespace

WindowKey windowKeyOf(int usage, KeyModifiers modifiers) {
  switch (usage) {
    case usageF10:
      return WindowKey::mute;
    case usageF11:
      return WindowKey::fullscreen;
    case usageF12:
      return WindowKey::screenshot;
    // Without Alt either Enter yields none here and goes on to the game as the same character.
    case usageEnter:
    case usageKeypadEnter:
      return modifiers.alt ? WindowKey::fullscreen : WindowKey::none;
    case usageUp:
      return modifiers.ctrl ? WindowKey::louder : WindowKey::none;
    case usageDown:
      return modifiers.ctrl ? WindowKey::softer : WindowKey::none;
    default:
      return WindowKey::none;
  }
}

std::optional<GameKey> gameKeyOf(int usage) {
  const Key* k = find(usage);
  // No entry and a windowOnly entry come out alike for the caller.
  if (k == nullptr || (k->game.character == 0 && k->game.scanCode == 0)) return std::nullopt;
  return k->game;
}

std::optional<Event> typedKey(std::uint32_t character) {
  // Printable ASCII, 32 to 126; Enter, Escape and Backspace come through gameKeyOf.
  if (character < ' ' || character > '~') return std::nullopt;
  return keyEvent(GameKey{static_cast<int>(character), 0, false});
}

// The keypad flag is not carried into the event, so a caller that must tell a keypad digit from
// typed text has to look at the GameKey before this call.
Event keyEvent(const GameKey& key) {
  Event e;
  e.kind = EventKind::key;
  e.character = key.character;
  e.scanCode = key.scanCode;
  return e;
}

int usageOfCode(std::string_view code) {
  for (const Key& k : keys) {
    if (k.code == code) return k.usage;
  }
  // No entry has usage 0, so it cannot be mistaken for a key.
  return 0;
}

}  // namespace zq::host
