/*
 * Plays typed keys into readLine and checks the line it returns, the screen cells it leaves and
 * the warning sounds it makes. type() loads the keys as a replay, readLine takes them as the game
 * clock moves, and the results are read from the pixels and from a sound log kept in memory. Each
 * type() replaces the replay before it, so it has to come right before the readLine meant to use
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../support/string_log.h"
#include "play/game.h"
#include "services/input.h"
#include "services/recording.h"
#include "services/screen.h"

namespace zq::services {
namespace {

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto log = std::make_unique<testing::StringLog>();
    // The recording owns the log after the move below; this plain pointer is kept for
    // soundsPlayed.
    soundLog = log.get();
    m.recording.soundLog = std::move(log);
    setScreenMode(m);
    m.clock.untilUs = 60'000'000;  // a line that never ends fails instead of waiting for ever
  }

  // The keys the player types, all waiting at the start.
  void type(const std::string &keys) { m.recording.replay = parseReplay(keys); }

  // The sounds that started: one line each in the sound log.
  long soundsPlayed() const {
    std::string log = soundLog->str();
    return std::count(log.begin(), log.end(), '\n');
  }

  bool cellBlank(int row, int column) const {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Rows and columns count from 1 and a cell is 8 by 8 pixels: row 2, column 6 covers x 40
        // to 47 and y 8 to 15.
        if (pixelAt(m.screen, (column - 1) * 8 + x, (row - 1) * 8 + y) != 0) return false;
      }
    }
    return true;
  }

  std::unique_ptr<Game> g = std::make_unique<Game>();
  Machine &m = g->m;
  testing::StringLog *soundLog = nullptr;
};

TEST_F(LineTest, TheLineIsEditedAsTyped) {
  struct Case {
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"0 key enter", ""},
      {"0 text abc\n0 key enter", "abc"},
      {"0 text ab\n0 key backspace\n0 text c\n0 key enter", "ac"},
      {"0 text abc\n0 key escape\n0 text d\n0 key enter", "d"},
      {"0 text Smith, \"Jo\" \n0 key enter", "Smith, \"Jo\" "},
      {"0 key kp7\n0 key 8\n0 key enter", "78"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    auto fresh = std::make_unique<Game>();
    fresh->m.recording.replay = parseReplay(c.keys);
    fresh->m.clock.untilUs = 60'000'000;
    EXPECT_EQ(readLine(fresh->m, ""), c.line);
  }
}

TEST_F(LineTest, TheLineIsShownAtTheCursorAndErasedWhereItIsTakenBack) {
  locate(m, 2, 1);
  // The prompt takes columns 1 and 2, the second being its space. The letters a to d go into
  // columns 3 to 6, the two backspaces clear 6 and 5, and x is put into 5.
  type("0 text abcd\n0 key backspace\n0 key backspace\n0 text x\n0 key enter");
  EXPECT_EQ(readLine(m, "> "), "abx");
  EXPECT_FALSE(cellBlank(2, 1)) << "the prompt";
  EXPECT_TRUE(cellBlank(2, 2));
  for (int column : {3, 4, 5}) EXPECT_FALSE(cellBlank(2, column)) << column;
  EXPECT_TRUE(cellBlank(2, 6)) << "the erased d";
  EXPECT_EQ(m.screen.cursorRow, 3);
  EXPECT_EQ(m.screen.cursorColumn, 1);

  type("0 text gone\n0 key escape\n0 key enter");
  EXPECT_EQ(readLine(m, ""), "");
  for (int column = 1; column <= 4; ++column) EXPECT_TRUE(cellBlank(3, column)) << column;
}

TEST_F(LineTest, ALineThatScrollsTheWindowIsErasedWhereItMovedTo) {
  locate(m, 24, 38);
  // a, b and c fill columns 38 to 40 of row 24. The rest wraps, which moves the window up a row
  // and leaves d, e and f in columns 1 to 3 of row 24. The fourth backspace therefore has to go
  // back over the edge to c, now on row 23.
  type(
      "0 text abcdef\n0 key backspace\n0 key backspace\n0 key backspace\n0 key backspace\n"
      "0 key enter");
  EXPECT_EQ(readLine(m, ""), "ab");
  EXPECT_FALSE(cellBlank(23, 38));
  EXPECT_FALSE(cellBlank(23, 39));
  EXPECT_TRUE(cellBlank(23, 40)) << "c, one row up after the scroll";
  for (int column = 1; column <= 3; ++column) EXPECT_TRUE(cellBlank(24, column)) << column;
}

TEST_F(LineTest, TakingBackACharacterOnTheLastRowDoesNotScroll) {
  locate(m, 5, 1);
  printText(m, "X");
  locate(m, 25, 39);
  type("0 text ab\n0 key backspace\n0 key enter");
  EXPECT_EQ(readLine(m, ""), "a");
  EXPECT_FALSE(cellBlank(25, 39));
  EXPECT_TRUE(cellBlank(25, 40));
  // Typing into the last column and ending the line on row 25 each scroll once.
  EXPECT_FALSE(cellBlank(3, 1));
  // The X began on row 5 and stands on row 3 after two scrolls. Had the backspace scrolled too, it
  // would be on row 2; after one scroll it would be on row 4.
  EXPECT_TRUE(cellBlank(2, 1));
  EXPECT_TRUE(cellBlank(4, 1));
}

TEST_F(LineTest, KeysThatCannotBeTakenAreRefusedWithAWarningSound) {
  std::string keys =
      "0 key backspace\n0 key up\n0 key f1\n0 text " + std::string(257, 'n') + "\n0 key enter";
  type(keys);
  EXPECT_EQ(readLine(m, ""), std::string(lineLimit, 'n'));
  // A backspace on the empty line, two keys without a character and two
  // characters beyond the limit.
  EXPECT_EQ(soundsPlayed(), 5);
}

}  // namespace
}  // namespace zq::services
