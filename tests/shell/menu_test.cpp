/*
 * Runs the main menu inside the test process and checks which stage it returns, what it leaves on
 * the screen and how long it waited. A test first sets the game's state and queues keys or a
 * replay, because `mainMenu` returns only once it has a result. Time is the game clock, which
 * moves one step with each poll of the keyboard, so waits are counted exactly and don't depend on
 * the machine. The parameterised classes build on the `MainMenu` fixture and share its game and
 * helpers.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../support/screen_text.h"
#include "board/board.h"
#include "play/game.h"
#include "services/clock.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/recording.h"
#include "shell/shell.h"

namespace zq {
namespace {

using play::Stage;
using testing::rowText;

// Counted in polls, not milliseconds. The first wait test ties the two together: 20,000 polls take
// 10,000,000 microseconds, so one poll is 500.
constexpr int menuWait = 20000;

class MainMenu : public ::testing::Test {
 protected:
  // Also called by hand wherever a test replaces `g`, since a new `Game` has none of these
  // settings.
  void SetUp() override {
    auto& s = g->state;
    s.keyUpRight = "8";
    s.keyUpLeft = "7";
    s.keyDownLeft = "4";
    s.keyDownRight = "5";
    s.joyCentreX = 50;
    s.joyCentreY = 50;
    s.palette = 1;
    services::enableButtons(g->m);
    // 120 seconds of game clock, against a menu wait of 10, leaves ample room for tests in which
    // the wait starts a second time.
    g->m.clock.untilUs = 120'000'000;
  }

  // Keys are queued before the menu runs and it takes one at each poll: a single Escape ends it
  // after exactly one poll.
  void keys(std::initializer_list<const char*> ks) {
    for (const char* k : ks) g->m.keyboard.queue.emplace_back(k);
  }
  // Each line starts with a time in milliseconds of game clock, so its event comes due in the
  // course of the wait, unlike queued keys, which are there from the first poll.
  void replay(const std::string& text) { g->m.recording.replay = services::parseReplay(text); }

  // Polls of the keyboard so far: each one moves the game clock by one step.
  std::int64_t polls() const { return g->m.clock.nowUs / services::keyPollUs; }

  std::unique_ptr<Game> g = std::make_unique<Game>();
};

struct LayoutCase {
  const char* name;
  bool joystickOn;
  std::array<int, 5> scores;
  std::array<const char*, 5> names;
  std::map<int, std::string> rows;  // the rows that are not empty
};
// GoogleTest finds this overload by its name and shows the case's name in messages instead of the
// raw bytes of the struct. The other case types have one for the same reason.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The rows that are the same in each layout. Row 11 and those from 15 on depend on the joystick
// and the scores, so the cases supply them.
const std::map<int, std::string> commonRows = {
    {1, std::string(38, '-')},      {2, "         zeltrovinquaster"},
    {3, std::string(38, '-')},      {6, "    Select one:"},
    {9, "   C - Colors"},           {10, "   I - Instructions"},
    {12, "   K - Keyboard Set Up"}, {13, "   Q - Quit"},
};

class MenuLayout : public MainMenu, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayout, ShowsItsRowsAndTheHighScoresByPlace) {
  const LayoutCase& c = GetParam();
  g->state.joystickOn = c.joystickOn;
  for (int i = 0; i < 5; ++i) {
    g->state.highScores[i] = c.scores[i];
    g->state.highNames[i] = c.names[i];
  }
  // Escape ends the menu at its first poll and leaves its text on the screen to be read.
  keys({"\x1b"});
  ASSERT_EQ(shell::mainMenu(*g), Stage::startGame);

  std::map<int, std::string> expected = commonRows;
  // `insert` keeps an entry that already exists, so a case can add rows but cannot replace a
  // common one.
  expected.insert(c.rows.begin(), c.rows.end());
  // Goes through the whole screen, so text on a row that should be empty fails too.
  for (int row = 1; row <= services::textRows; ++row) {
    auto it = expected.find(row);
    EXPECT_EQ(rowText(g->m.screen, row), it == expected.end() ? "" : it->second) << "row " << row;
  }
}

// Place `i`, counted from 0, has row 19 + `i`: 870 is third and stands on row 21, while the zero
// in second place leaves row 20 empty. Scores are set to the right in nine columns and names end
// after 25 characters. When all the scores are zero, the heading on row 17 is missing as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuLayout,
    ::testing::Values(LayoutCase{"DefaultTableJoystickOff",
                                 false,
                                 {0, 0, 0, 0, 0},
                                 {"", "", "", "", ""},
                                 {{11, "   J - Joystick Enable and Calibration"},
                                  {15, " Pressing ESC will start game"}}},
                      LayoutCase{"JoystickOn",
                                 true,
                                 {0, 0, 0, 0, 0},
                                 {"", "", "", "", ""},
                                 {{11, "   J - Joystick Disable"},
                                  {15, " Pressing ESC or JOYSTICK button"},
                                  {16, " will start game"}}},
                      // A zero score is not shown even with a name, and leaves its row
                      // empty; a long name is cut to its field.
                      LayoutCase{"ScoresWithAGap",
                                 false,
                                 {12345, 0, 870, 5, 0},
                                 {"ANNA", "HIDDEN", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "lo w", "GONE"},
                                 {{11, "   J - Joystick Enable and Calibration"},
                                  {15, " Pressing ESC will start game"},
                                  {17, "****** High Scores ******"},
                                  {19, "    12345 ANNA"},
                                  {21, "      870 ABCDEFGHIJKLMNOPQRSTUVWXY"},
                                  {22, "        5 lo w"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, LeftAloneStartsTheDemonstrationAfterItsWait) {
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  // `startGame` is returned for the demonstration and for a player's game alike; `demoMode` is
  // what tells them apart.
  EXPECT_TRUE(g->state.demoMode);
  EXPECT_FALSE(g->state.testMode);
  EXPECT_EQ(polls(), menuWait);
  EXPECT_EQ(g->m.clock.nowUs, 10'000'000);  // ten seconds of game clock
}

TEST_F(MainMenu, AnUnlistedKeyNeitherRestartsNorStopsTheWait) {
  g->state.demoMode = true;
  // Both keys arrive within the ten seconds. The total stays at exactly `menuWait`, so the polls
  // that took them count as part of the wait.
  replay("5000 text x\n7000 key f1\n");
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  EXPECT_TRUE(g->state.demoMode);
  EXPECT_EQ(polls(), menuWait);
}

TEST_F(MainMenu, TheTestKeyIsNotCountedAndShowsNothing) {
  keys({"T", "t", "T"});
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  EXPECT_TRUE(g->state.testMode);
  EXPECT_TRUE(g->state.demoMode);
  // Each of the three presses uses a poll that the wait does not count: 20,000 + 3.
  EXPECT_EQ(polls(), menuWait + 3);
  EXPECT_EQ(rowText(g->m.screen, 9), "   C - Colors");
}

TEST_F(MainMenu, EscapeStartsThePlayersGameEvenWithTheJoystickOff) {
  g->state.demoMode = true;
  keys({"\x1b"});
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  EXPECT_FALSE(g->state.demoMode);
  EXPECT_EQ(polls(), 1);
}

TEST_F(MainMenu, QuitClearsTheScreenInEitherCase) {
  for (const char* q : {"Q", "q"}) {
    // Both keys are tried in one test, so the second round needs a new game: otherwise the clock
    // would run on and `polls()` would not be 1.
    g = std::make_unique<Game>();
    SetUp();
    keys({q});
    EXPECT_EQ(shell::mainMenu(*g), Stage::quit) << q;
    for (int row = 1; row <= services::textRows; ++row)
      EXPECT_EQ(rowText(g->m.screen, row), "") << q;
    EXPECT_EQ(polls(), 1) << q;
  }
}

struct ButtonCase {
  const char* name;
  const char* replay;
  bool joystickOn;
  bool startsAtOnce;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class MenuButtons : public MainMenu, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MenuButtons, AHeldButtonStartsAGameOnlyWhileTheJoystickIsOn) {
  const ButtonCase& c = GetParam();
  g->state.joystickOn = c.joystickOn;
  replay(c.replay);
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  EXPECT_EQ(g->state.demoMode, !c.startsAtOnce);
  if (c.startsAtOnce) {
    // A bound is enough here: the button goes down at 1000 milliseconds, about poll 2,000, far
    // from the 20,000 of a full wait.
    EXPECT_LT(polls(), menuWait);
  } else {
    EXPECT_EQ(polls(), menuWait);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuButtons,
    ::testing::Values(ButtonCase{"FirstStick", "0 attach A\n1000 button A down\n", true, true},
                      ButtonCase{"SecondStick", "0 attach B\n1000 button B down\n", true, true},
                      ButtonCase{"JoystickOff", "0 attach A\n1000 button A down\n", false, false},
                      // A press that is over before the next poll is not held.
                      ButtonCase{"ReleasedBeforeThePoll",
                                 "0 attach A\n1000 button A down\n1000 button A up\n", true,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, AKeyIsLookedAtBeforeTheButtons) {
  // J switches the joystick off before the held button is looked at, so the
  // button no longer counts and the wait runs out.
  g->state.joystickOn = true;
  replay("0 attach A\n0 button A down\n");
  keys({"j"});
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  EXPECT_FALSE(g->state.joystickOn);
  EXPECT_TRUE(g->state.demoMode);
  // One poll takes J, then the redrawn menu waits its full length.
  EXPECT_EQ(polls(), 1 + menuWait);
}

TEST_F(MainMenu, AnOptionStartsTheWaitAgain) {
  // J half-way through the wait switches the joystick off at once; the
  // redrawn menu then waits its full length again.
  g->state.joystickOn = true;
  replay("5000 text j\n");
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  EXPECT_FALSE(g->state.joystickOn);
  EXPECT_TRUE(g->state.demoMode);
  // 5,000,000 / 500 gives poll 10,000, so the total should be 30,000. One more is allowed, as the
  // key may be taken at the poll after its time.
  const std::int64_t pollOfJ = 5'000'000 / services::keyPollUs;
  EXPECT_GE(polls(), pollOfJ + menuWait);
  EXPECT_LE(polls(), pollOfJ + 1 + menuWait);
}

struct OptionCase {
  const char* name;
  std::vector<const char*> keys;  // the option and what its screen needs to return
  bool joystickOnAfter;
  std::string keyUpLeftAfter;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class MenuOptions : public MainMenu, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(MenuOptions, AnOptionReturnsToAFreshMenuWithAFreshWait) {
  const OptionCase& c = GetParam();
  board::readBoardTables(*g);
  board::drawPieces(*g);
  for (const char* k : c.keys) g->m.keyboard.queue.emplace_back(k);
  EXPECT_EQ(shell::mainMenu(*g), Stage::startGame);
  // Also guards the key lists: an Escape that the option's screen did not take would reach the
  // menu and start a player's game.
  EXPECT_TRUE(g->state.demoMode);
  EXPECT_EQ(g->state.joystickOn, c.joystickOnAfter);
  EXPECT_EQ(g->state.keyUpLeft, c.keyUpLeftAfter);
  EXPECT_EQ(rowText(g->m.screen, 9), "   C - Colors");
  EXPECT_EQ(rowText(g->m.screen, 11), c.joystickOnAfter ? "   J - Joystick Disable"
                                                        : "   J - Joystick Enable and Calibration");
  // The option's screen and the menu after it have used up all the keys of the case.
  EXPECT_TRUE(g->m.keyboard.queue.empty());
}

// Key set-up asks for four keys, up-left first. Enter alone keeps a setting, so `a` and four
// Enters change only the first, and four Enters change nothing. The instructions take six key
// presses to leave.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuOptions,
    ::testing::Values(OptionCase{"JoystickOnKeepingTheCentre", {"J", "\x1b"}, true, "7"},
                      OptionCase{"LowerCaseJ", {"j", " "}, true, "7"},
                      OptionCase{"KeysWithANewOne", {"K", "a", "\r", "\r", "\r", "\r"}, false, "a"},
                      OptionCase{"LowerCaseK", {"k", "\r", "\r", "\r", "\r"}, false, "7"},
                      OptionCase{"Colours", {"C", "\x1b"}, false, "7"},
                      OptionCase{"LowerCaseC", {"c", "\x1b"}, false, "7"},
                      OptionCase{"Instructions", {"I", " ", " ", " ", " ", " ", " "}, false, "7"},
                      OptionCase{"LowerCaseI", {"i", " ", " ", " ", " ", " ", " "}, false, "7"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zq
