/*
 * Feeds hand-made SDL key and text events to Input and compares the keys that come out. Printable
 * characters come from SDL's text events, while keypad digits, control keys and cursor or function
 * keys come from key-down events. The cases therefore list events in the order SDL sends them,
 * since one key press may produce both kinds and must still count once. The helpers build the
 * events and turn the results into short strings that can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl_parts.h"

namespace zq::host::sdl {
namespace {

SDL_Event keyDown(SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = mod;
  return e;
}

// SDL_strlcpy cuts the text to the event's fixed buffer and always terminates it.
SDL_Event textInput(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  return e;
}

// The keys as readKey gives them: a character, or 0 and the scan code.
std::vector<std::string> keysOf(const std::vector<Event>& events) {
  std::vector<std::string> keys;
  for (const Event& e : events) {
    EXPECT_EQ(e.kind, EventKind::key);
    keys.push_back(e.character != 0 ? std::string(1, static_cast<char>(e.character))
                                    : std::string{'\0', static_cast<char>(e.scanCode)});
  }
  return keys;
}

// Builds the same two bytes that keysOf makes for a key without a character, so scan(72) equals
// the result for cursor up.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

TEST(SdlInputTest, KeysAreTranslatedAsSdlDeliversThem) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> keys;
  };
  const Uint16 numLock = KMOD_NUM;
  // With Num Lock on, keypad 7 sends a key-down and the text "7", yet one "7" is expected; with it
  // off, the key-down alone must give it. The mixed cases check that dropping the duplicate does
  // not swallow the same digit typed next on the top row.
  const Case cases[] = {
      {"keypad 7, Num Lock on", {keyDown(SDL_SCANCODE_KP_7, numLock), textInput("7")}, {"7"}},
      {"keypad 7, Num Lock off", {keyDown(SDL_SCANCODE_KP_7)}, {"7"}},
      {"keypad 0 and 5, Num Lock off",
       {keyDown(SDL_SCANCODE_KP_0), keyDown(SDL_SCANCODE_KP_5)},
       {"0", "5"}},
      {"top-row 7", {keyDown(SDL_SCANCODE_7), textInput("7")}, {"7"}},
      {"keypad 4 then top-row 4",
       {keyDown(SDL_SCANCODE_KP_4, numLock), textInput("4"), keyDown(SDL_SCANCODE_4),
        textInput("4")},
       {"4", "4"}},
      {"keypad 8 off, then 8 typed",
       {keyDown(SDL_SCANCODE_KP_8), keyDown(SDL_SCANCODE_8), textInput("8")},
       {"8", "8"}},
      {"a held down repeats",
       {keyDown(SDL_SCANCODE_A), textInput("a"), keyDown(SDL_SCANCODE_A, 0, true), textInput("a")},
       {"a", "a"}},
      {"shift and layout come from the text",
       {keyDown(SDL_SCANCODE_Q, KMOD_LSHIFT), textInput("A"), textInput(" ,\"")},
       {"A", " ", ",", "\""}},
      {"characters outside the font are dropped", {textInput("\xc3\xa9x")}, {"x"}},
      {"escape, enter, keypad enter, backspace",
       {keyDown(SDL_SCANCODE_ESCAPE), keyDown(SDL_SCANCODE_RETURN), keyDown(SDL_SCANCODE_KP_ENTER),
        keyDown(SDL_SCANCODE_BACKSPACE, 0, true)},
       {"\x1b", "\r", "\r", "\b"}},
      {"cursor keys",
       {keyDown(SDL_SCANCODE_UP), keyDown(SDL_SCANCODE_DOWN), keyDown(SDL_SCANCODE_LEFT),
        keyDown(SDL_SCANCODE_RIGHT, 0, true)},
       {scan(72), scan(80), scan(75), scan(77)}},
      {"editing keys",
       {keyDown(SDL_SCANCODE_HOME), keyDown(SDL_SCANCODE_END), keyDown(SDL_SCANCODE_PAGEUP),
        keyDown(SDL_SCANCODE_PAGEDOWN), keyDown(SDL_SCANCODE_INSERT), keyDown(SDL_SCANCODE_DELETE)},
       {scan(71), scan(79), scan(73), scan(81), scan(82), scan(83)}},
      {"function keys",
       {keyDown(SDL_SCANCODE_F1), keyDown(SDL_SCANCODE_F5), keyDown(SDL_SCANCODE_F9)},
       {scan(59), scan(63), scan(67)}},
      {"keys the game has no code for, and the window's own",
       {keyDown(SDL_SCANCODE_LSHIFT), keyDown(SDL_SCANCODE_TAB), keyDown(SDL_SCANCODE_F10),
        keyDown(SDL_SCANCODE_F11), keyDown(SDL_SCANCODE_F12)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Input for each case, so nothing remembered from one sequence of events can affect the
    // next.
    Input input;
    std::vector<Event> out;
    // handle returns true for these events even when they add no key, as with Tab or F12: the
    // result tells whether the event was of an input kind, not whether a key came out.
    for (const SDL_Event& e : c.events) EXPECT_TRUE(input.handle(e, out));
    EXPECT_EQ(keysOf(out), c.keys);
  }
}

TEST(SdlInputTest, OtherEventsAreNotInput) {
  Input input;
  std::vector<Event> out;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(input.handle(e, out));
  e.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(input.handle(e, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace zq::host::sdl
