/*
 * Steps showInstructions through its six pages on the game clock and checks what is on the screen
 * when the clock stops. A test picks its page by queueing that many spaces and its moment by the
 * time limit, so most runs are expected to be cut off and return false. An interrupted run cannot
 * be continued, which is why every sampled moment gets a new game. The later tests cover the
 * moving parts of the goal and joystick pages, the blank wait before the fruit page, and buttons
 * as an alternative to the space bar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "../support/screen_probe.h"
#include "../support/started_game.h"
#include "board/tables.h"
#include "screens/screens.h"
#include "services/errors.h"
#include "services/recording.h"

namespace zq::screens {
namespace {

using testing::rowText;

constexpr std::int64_t msUs = 1000;

const std::vector<std::string> goalRows{
    "The object of 'QUIB and the SNAKE' is", "to make QUIB jump from one tile to",
    "another, thus causing the tiles to",    "change color. Try to change all tiles",
    "on the board to advance to the next",   "round."};
const std::vector<std::string> keyboardRows{
    "To make QUIB jump, you can use the",    "KEYBOARD or JOYSTICKS.  The game is",
    "much easier to play using JOYSTICKS.",  "",
    "Use the K option to select the keys",   "that you would like to use to move",
    "QUIB if you elect to use the keyboard."};
const std::vector<std::string> joystickRows{
    "To make QUIB jump using the JOYSTICKS,", "point the JOYSTICK in the direction",
    "that QUIB should jump and press the",    "button on the JOYSTICK.  You may hold",
    "the JOYSTICK button down for repeated",  "jumps. Note all moves are diagonals."};
const std::vector<std::string> fruitRows{"As you gain points by changing the",
                                         "colors of the tiles, there are two",
                                         "dangers that you must be cautious",
                                         "of.  One is the FRUIT, which falls",
                                         "from the top of the board to the",
                                         "bottom and knocks whatever it hits",
                                         "off of the board."};
const std::vector<std::string> snakeRows{
    "The other danger is the SNAKE, which",   "will follow QUIB around and try to",
    "catch him.  If the SNAKE catches QUIB,", "the play is over.  Note that the FRUIT",
    "will also knock the SNAKE from the",     "board.  Points are given for leading",
    "the SNAKE to a spot where a FRUIT hits", "it, or it jumps off of the board."};
const std::vector<std::string> roundsRows{"As the game progresses, the SNAKE will",
                                          "move faster, more FRUIT will appear in",
                                          "the game, and more color changes will",
                                          "be required for each tile before points",
                                          "are given.",
                                          "",
                                          "            Good Luck"};

// Expected on the goal and joystick pages; the other four pages show keyboardPrompt in the same
// started game.
const std::string fixedPrompt = "  Press SPACE BAR or JOYSTICK to resume";
const std::string keyboardPrompt = "        Press SPACE BAR to resume";

// Runs the instructions until the game clock reaches `untilMs`; true when
// they returned to the menu before that.
bool runInstructions(Game& g, std::int64_t untilMs) {
  // The limit is relative to the present clock: 1100 becomes 1,100,000 microseconds from now,
  // whatever time starting the game took.
  g.m.clock.untilUs = g.m.clock.nowUs + untilMs * msUs;
  try {
    showInstructions(g);
  } catch (const services::RunEnded&) {
    return false;
  }
  return true;
}

// The spaces are all waiting before the first page opens, and each page takes one, so n spaces
// bring up page n counted from 0.
void queueSpaces(Game& g, int n) {
  for (int k = 0; k < n; ++k) g.m.keyboard.queue.emplace_back(" ");
}

void expectRows(const services::Screen& s, const std::vector<std::string>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rowText(s, static_cast<int>(r) + 1), rows[r]) << "row " << r + 1;
  }
  // The row below the text must be blank, so a page with extra lines, or remains of a longer page
  // before it, fails too. For six goal rows this is row 7.
  EXPECT_EQ(rowText(s, static_cast<int>(rows.size()) + 1), "");
}

struct PageCase {
  int spaces;  // space bar presses waiting in the keyboard buffer
  const std::vector<std::string>* rows;
  const std::string* prompt;
};

TEST(Instructions, SpaceBarTurnsThePagesInOrder) {
  const PageCase pages[] = {{0, &goalRows, &fixedPrompt},     {1, &keyboardRows, &keyboardPrompt},
                            {2, &joystickRows, &fixedPrompt}, {3, &fruitRows, &keyboardPrompt},
                            {4, &snakeRows, &keyboardPrompt}, {5, &roundsRows, &keyboardPrompt}};
  for (const PageCase& p : pages) {
    SCOPED_TRACE(::testing::Message() << p.spaces << " spaces");
    auto g = testing::startedGame();
    queueSpaces(*g, p.spaces);
    // Six seconds with no further key leave the page standing, so the run has to be cut off rather
    // than return.
    EXPECT_FALSE(runInstructions(*g, 6000));
    expectRows(g->m.screen, *p.rows);
    EXPECT_EQ(rowText(g->m.screen, 25), *p.prompt);
    // The comparison is of addresses, not text: it picks out the table entry that points at this
    // very array.
    if (p.rows == &fruitRows) {
      EXPECT_TRUE(testing::showsImage(g->m.screen, g->fruitImage, 150, 140));
      // The space that was waiting ended the joystick page after its first jump.
      EXPECT_EQ(g->state.heroX, 195);
      EXPECT_EQ(g->state.heroY, 92);
    }
    if (p.rows == &snakeRows) {
      EXPECT_TRUE(testing::showsImage(g->m.screen, g->snakeImage, 150, 140));
    }
  }
  auto g = testing::startedGame();
  // The sixth space leaves the last page and returns to the menu. The empty queue afterwards shows
  // that no page left its space unread.
  queueSpaces(*g, 6);
  EXPECT_TRUE(runInstructions(*g, 6000));
  EXPECT_TRUE(g->m.keyboard.queue.empty());
}

TEST(Instructions, GoalPageCyclesTheTopFaceUnderTheLabels) {
  std::set<int> tops;
  // Samples at 2, 9, 16 and so on up to 114 ms, 17 in all, catch the top face at different points
  // of its cycle. The step of 7 ms needs to stay small enough for each colour to be hit at least
  // once.
  for (int ms = 2; ms < 120; ms += 7) {
    auto g = testing::startedGame();
    EXPECT_FALSE(runInstructions(*g, ms));
    const auto faces = testing::faceColours(g->m.screen, 150, 140);
    EXPECT_EQ(faces.left, 1);
    EXPECT_EQ(faces.right, 1);
    tops.insert(faces.top);
    EXPECT_TRUE(testing::showsImage(g->m.screen, g->heroImage, 50, 140));
    EXPECT_EQ(testing::textAt(g->m.screen, 23, 7, 4), "QUIB");
    EXPECT_EQ(testing::textAt(g->m.screen, 23, 18, 4), "TILE");
  }
  // Comparing whole sets asks for two things: colours 0, 1 and 2 were all seen, and 3 was not.
  EXPECT_EQ(tops, (std::set<int>{0, 1, 2}));
}

TEST(Instructions, JoystickPageJumpsRoundItsFourMoves) {
  struct Move {
    std::int64_t atMs;  // halfway through the pause after the move
    int heroX;
    int heroY;
    int stick;  // the one stick line shown
  };
  // Line midpoints of the four stick positions.
  const int stickX[] = {45, 45, 25, 25};
  const int stickY[] = {95, 75, 95, 75};
  // Each jump shifts QUIB 15 across and 14 up or down. From (195, 92) he goes up right to (210,
  // 78), back down left to (195, 92), then up left to (180, 78), one jump short of where the round
  // began to repeat.
  const Move moves[] = {
      {1100, 195, 92, 0}, {2150, 210, 78, 1}, {3200, 195, 92, 2}, {4250, 180, 78, 3}};
  for (const Move& mv : moves) {
    SCOPED_TRACE(::testing::Message() << "at " << mv.atMs << " ms");
    auto g = testing::startedGame();
    // Two spaces pass the goal and keyboard pages; with none left, the joystick page keeps jumping
    // until the clock stops.
    queueSpaces(*g, 2);
    EXPECT_FALSE(runInstructions(*g, mv.atMs));
    const auto& s = g->m.screen;
    expectRows(s, joystickRows);
    EXPECT_EQ(g->state.heroX, mv.heroX);
    EXPECT_EQ(g->state.heroY, mv.heroY);
    // A sample taken in mid-jump would show positions between tiles, so this confirms that the
    // time falls in a pause.
    EXPECT_TRUE(g->state.heroLanded);
    for (int k = 0; k < 4; ++k) {
      // Exactly one line may be lit. The three others must read 0, which shows that the line of
      // the previous move was erased before the next was drawn.
      EXPECT_EQ(services::pixelAt(s, stickX[k], stickY[k]), k == mv.stick ? 3 : 0) << "line " << k;
    }
    // The stick's base; its corners lie on the stick lines, which are erased in colour 0.
    EXPECT_EQ(services::pixelAt(s, 35, 80), 3);
    EXPECT_EQ(services::pixelAt(s, 35, 90), 3);
  }
}

TEST(Instructions, JoystickPageDrawsThreeTilesOfTheLowerRightCorner) {
  auto g = testing::startedGame();
  queueSpaces(*g, 2);
  EXPECT_FALSE(runInstructions(*g, 1100));
  auto& s = g->m.screen;
  // Take QUIB off to see the cubes under him.
  services::placeImage(g->m, g->state.heroX, g->state.heroY, g->heroImage);
  // Tiles are numbered from 1 and used as the index directly, so the loop includes tileCount and
  // skips entry 0.
  for (int n = 1; n <= board::tileCount; ++n) {
    SCOPED_TRACE(::testing::Message() << "tile " << n);
    const board::Tile& t = g->tiles[static_cast<std::size_t>(n)];
    // All other tiles must be background on every face, which would catch the page drawing the
    // whole board.
    const bool drawn = n == 20 || n == 21 || n == 27;
    const testing::FaceColours expected =
        drawn ? testing::FaceColours{1, 1, 2} : testing::FaceColours{0, 0, 0};
    EXPECT_EQ(testing::faceColours(s, t.x, t.y), expected);
  }
}

TEST(Instructions, FruitPageWaitsOnABlankScreenBeforeItsText) {
  struct Moment {
    std::int64_t atMs;
    bool shown;
  };
  // The joystick page ends after its first move, a little over 1.5 s in; the
  // fruit page then waits a second on the cleared screen.
  for (const Moment& at : {Moment{2000, false}, Moment{2400, false}, Moment{2800, true}}) {
    SCOPED_TRACE(::testing::Message() << "at " << at.atMs << " ms");
    auto g = testing::startedGame();
    // Two spaces reach the joystick page and the third ends it after one jump.
    queueSpaces(*g, 3);
    EXPECT_FALSE(runInstructions(*g, at.atMs));
    const auto& s = g->m.screen;
    if (at.shown) {
      expectRows(s, fruitRows);
      EXPECT_EQ(rowText(s, 25), keyboardPrompt);
    } else {
      // Every pixel is checked, so a prompt appearing ahead of the page text would fail as well.
      const bool blank =
          std::all_of(s.pixels.begin(), s.pixels.end(), [](auto p) { return p == 0; });
      EXPECT_TRUE(blank);
    }
  }
}

struct ButtonCase {
  const char* name;
  bool joystickOn;
  int spaces;
  const char* replay;
  std::int64_t untilMs;
  const std::vector<std::string>* rows;
};

TEST(Instructions, ButtonsTurnPagesOnlyWithTheJoystickOn) {
  // On the joystick page a press at 800 ms counts although it is released at 810, long before the
  // page turns, while one at 300 ms has no effect. On the goal page a press of 1 ms goes
  // unnoticed. One of 50 ms is held long enough to turn two pages, goal and keyboard, and so ends
  // on the joystick page. The last case shows that the space bar works with the joystick off.
  const ButtonCase cases[] = {
      {"press and release in the joystick page's pause", true, 2,
       "800 button A down\n810 button A up\n", 4000, &fruitRows},
      {"the same with stick B", true, 2, "800 button B down\n810 button B up\n", 4000, &fruitRows},
      {"the same with the joystick off", false, 2, "800 button A down\n810 button A up\n", 4000,
       &joystickRows},
      {"a press before the joystick page's pause ends is forgotten", true, 2,
       "300 button A down\n310 button A up\n", 4000, &joystickRows},
      {"a short press on the goal page", true, 0, "100 button A down\n101 button A up\n", 1000,
       &goalRows},
      {"a held button on the goal page", true, 0, "100 button A down\n150 button A up\n", 1000,
       &joystickRows},
      {"a held button with the joystick off", false, 0, "100 button B down\n400 button B up\n",
       1000, &goalRows},
      {"the space bar during the joystick page's pause", false, 2, "1000 key space\n", 4000,
       &fruitRows},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::startedGame();
    // The joystick switch, the spaces and the replay must all be in place before the run, because
    // the first page already reads them.
    g->state.joystickOn = c.joystickOn;
    queueSpaces(*g, c.spaces);
    g->m.recording.replay = services::parseReplay(c.replay);
    EXPECT_FALSE(runInstructions(*g, c.untilMs));
    expectRows(g->m.screen, *c.rows);
  }
}

}  // namespace
}  // namespace zq::screens
