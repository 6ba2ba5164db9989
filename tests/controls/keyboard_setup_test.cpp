/*
 * Feeds typed lines to the keyboard set-up and checks the four direction keys it stores and what
 * it leaves on the text screen. Each question takes one line ended by Enter, in the order up-left,
 * up-right, down-left, down-right, and an empty line keeps the old key. Input is queued before the
 * call, and the clock limit ends a run that has fewer lines than questions.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../support/screen_text.h"
#include "controls/controls.h"
#include "play/game.h"
#include "services/errors.h"

namespace zq {
namespace {

using testing::rowText;

struct KeysCase {
  const char* name;
  std::vector<std::string> lines;   // typed for up-left, up-right, down-left, down-right
  std::array<std::string, 4> keys;  // keyUpLeft, keyUpRight, keyDownLeft, keyDownRight after
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<Game> gameWithDefaultKeys() {
  auto g = std::make_unique<Game>();
  g->state.keyUpLeft = "7";
  g->state.keyUpRight = "8";
  g->state.keyDownLeft = "4";
  g->state.keyDownRight = "5";
  g->m.clock.untilUs = 60'000'000;
  return g;
}

// Queues one entry per character and then a carriage return for Enter, so an empty line is still
// one key press.
void type(Game& g, const std::string& line) {
  for (char c : line) g.m.keyboard.queue.emplace_back(1, c);
  g.m.keyboard.queue.emplace_back("\r");
}

class KeyboardSetUp : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeyboardSetUp, TakesTheFirstCharacterOfEachLineAsTyped) {
  const KeysCase& c = GetParam();
  auto g = gameWithDefaultKeys();
  for (const std::string& line : c.lines) type(*g, line);
  controls::keyboardSetUp(*g);
  const play::GameState& s = g->state;
  EXPECT_EQ((std::array<std::string, 4>{s.keyUpLeft, s.keyUpRight, s.keyDownLeft, s.keyDownRight}),
            c.keys);
  // Four lines answer four questions, so a leftover entry would mean that a line was not read up
  // to its Enter.
  EXPECT_TRUE(g->m.keyboard.queue.empty());
  for (int row = 1; row <= services::textRows; ++row) EXPECT_EQ(rowText(g->m.screen, row), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardSetUp,
    ::testing::Values(
        KeysCase{"EnterAloneKeepsEveryKey", {"", "", "", ""}, {"7", "8", "4", "5"}},
        KeysCase{"OnlyTheFirstCharacterCounts", {"abc", "", "", ""}, {"a", "8", "4", "5"}},
        KeysCase{"ABlankMakesTheSpaceBarAKey", {"", " x", "", ""}, {"7", " ", "4", "5"}},
        KeysCase{"CaseIsKept", {"Q", "q", "", "W"}, {"Q", "q", "4", "W"}},
        KeysCase{"TwoDirectionsMayShareAKey", {"9", "", "9", "9"}, {"9", "8", "9", "9"}},
        KeysCase{"DigitsAndPunctuation", {"1", "2", ",", "\""}, {"1", "2", ",", "\""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardSetUpScreen, ShowsTheCurrentKeysAndAsksInTurn) {
  auto g = gameWithDefaultKeys();
  g->state.keyUpRight = "x";
  g->state.keyDownRight = " ";
  // The blank and the 9 are both echoed in row 11, yet the blank alone becomes the key.
  type(*g, " 9");
  g->m.clock.untilUs = 1'000'000;  // stop while the second question waits
  EXPECT_THROW(controls::keyboardSetUp(*g), services::RunEnded);
  const std::vector<std::string> expected = {
      "Keyboard Set Up:",
      "",
      "Current Key Definitions:",
      "",
      "  7 - Up   and Left  x - Up   and Right",
      "  4 - Down and Left    - Down and Right",
      "",
      "Enter NEW key assignments (or ENTER",
      "if no change)",
      "",
      " Up   and Left : 9",
      " Up   and Right:",
  };
  // Rows after the twelve listed must be blank, so stray text further down fails too.
  for (int row = 1; row <= services::textRows; ++row) {
    const auto i = static_cast<std::size_t>(row - 1);
    EXPECT_EQ(rowText(g->m.screen, row), i < expected.size() ? expected[i] : "") << "row " << row;
  }
  // The first answer is already stored although the run ended before the other three were given.
  EXPECT_EQ(g->state.keyUpLeft, " ");
}

}  // namespace
}  // namespace zq
