/*
 * Follows browser key codes through usageOfCode to a usage number and on to what that number means
 * for the game or the window. For the game, gameKeyOf yields a character or a scan code; for the
 * window, windowKeyOf picks an action from the number and the modifiers. Typed characters take
 * another path, through typedKey, which makes key events of them.
 */
#include "host/keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zq::host {
namespace {

// What a key is to the game: its character, or "scan N"; "" for none.
std::string gameMeaning(int usage) {
  const std::optional<GameKey> k = gameKeyOf(usage);
  if (!k) return "";
  // A non-zero scan code decides; with 0 the key stands for its character.
  if (k->scanCode != 0) return "scan " + std::to_string(k->scanCode);
  return std::string(1, static_cast<char>(k->character));
}

TEST(Keys, TheBrowsersKeyCodesMeanWhatTheWindowsKeysMean) {
  struct Case {
    const char* code;
    int usage;  // SDL's scan code for the same key
    std::string game;
  };
  const Case cases[] = {
      {"Escape", 41, "\x1b"},
      {"Enter", 40, "\r"},
      {"NumpadEnter", 88, "\r"},
      {"Backspace", 42, "\b"},
      {"Numpad0", 98, "0"},
      {"Numpad1", 89, "1"},
      {"Numpad7", 95, "7"},
      {"Numpad9", 97, "9"},
      {"ArrowUp", 82, "scan 72"},
      {"ArrowDown", 81, "scan 80"},
      {"ArrowLeft", 80, "scan 75"},
      {"ArrowRight", 79, "scan 77"},
      {"Home", 74, "scan 71"},
      {"End", 77, "scan 79"},
      {"PageUp", 75, "scan 73"},
      {"PageDown", 78, "scan 81"},
      {"Insert", 73, "scan 82"},
      {"Delete", 76, "scan 83"},
      {"F1", 58, "scan 59"},
      {"F9", 66, "scan 67"},
      {"F10", 67, ""},
      {"F11", 68, ""},
      {"F12", 69, ""},
  };
  // The two steps are checked apart, so a wrong number and a wrong meaning fail separately: F10
  // must have the number 67 and still mean nothing to the game.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(usageOfCode(c.code), c.usage);
    EXPECT_EQ(gameMeaning(c.usage), c.game);
  }
  // Keys that type a character come as text, by the keyboard's layout.
  EXPECT_EQ(usageOfCode("KeyA"), 0);
  EXPECT_EQ(usageOfCode("Digit7"), 0);
  EXPECT_EQ(gameMeaning(0), "");
  EXPECT_TRUE(gameKeyOf(95)->keypad);
  EXPECT_FALSE(gameKeyOf(40)->keypad);
}

TEST(Keys, TheWindowKeepsItsOwnKeysWithTheirModifiers) {
  struct Case {
    const char* code;
    KeyModifiers modifiers;
    WindowKey key;
  };
  const KeyModifiers none;
  const KeyModifiers ctrl{.ctrl = true};
  const KeyModifiers alt{.alt = true};
  // Enter needs Alt and the up and down arrows need Ctrl, or they stay with the game, while F11
  // works with Ctrl or without.
  const Case cases[] = {
      {"F10", none, WindowKey::mute},        {"F11", none, WindowKey::fullscreen},
      {"F11", ctrl, WindowKey::fullscreen},  {"F12", none, WindowKey::screenshot},
      {"Enter", alt, WindowKey::fullscreen}, {"NumpadEnter", alt, WindowKey::fullscreen},
      {"Enter", none, WindowKey::none},      {"Enter", ctrl, WindowKey::none},
      {"ArrowUp", ctrl, WindowKey::louder},  {"ArrowDown", ctrl, WindowKey::softer},
      {"ArrowUp", none, WindowKey::none},    {"ArrowUp", alt, WindowKey::none},
      {"ArrowLeft", ctrl, WindowKey::none},  {"F9", none, WindowKey::none},
      {"Escape", alt, WindowKey::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.modifiers.ctrl ? " ctrl" : "") +
                 (c.modifiers.alt ? " alt" : ""));
    EXPECT_EQ(windowKeyOf(usageOfCode(c.code), c.modifiers), c.key);
  }
  // Holding the key down may go on changing the volume, but mute and fullscreen must not act again
  // until the next press.
  EXPECT_TRUE(repeats(WindowKey::louder));
  EXPECT_TRUE(repeats(WindowKey::softer));
  EXPECT_FALSE(repeats(WindowKey::mute));
  EXPECT_FALSE(repeats(WindowKey::fullscreen));
}

TEST(Keys, OnlyTheFontsCharactersCanBeTyped) {
  // Blank and tilde are the two ends of the accepted range, 32 to 126.
  for (const std::uint32_t c : {std::uint32_t{' '}, std::uint32_t{'A'}, std::uint32_t{'~'}}) {
    const std::optional<Event> e = typedKey(c);
    ASSERT_TRUE(e.has_value()) << c;
    EXPECT_EQ(e->kind, EventKind::key);
    EXPECT_EQ(e->character, static_cast<int>(c));
    EXPECT_EQ(e->scanCode, 0);
  }
  // 31 and 127 lie just outside that range; 0xE9 and 0x20AC are characters beyond ASCII.
  for (const std::uint32_t c : {0U, 13U, 31U, 127U, 0xE9U, 0x20ACU}) {
    EXPECT_FALSE(typedKey(c).has_value()) << c;
  }
}

}  // namespace
}  // namespace zq::host
