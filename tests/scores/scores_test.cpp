// The high-score table: its file, the place a score earns and the entry of
// a name at the end of a game.

#include "scores/scores.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "../support/game_fixture.h"
#include "../support/screen_text.h"
#include "services/errors.h"

namespace zq {
namespace {

namespace fs = std::filesystem;
using play::Stage;

// Each entry is an empty name line and the score 0 with a space on either side, 7 bytes with the
// line ends: five of them and the closing 0x1a byte make 36.
std::string defaultFile() {
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += "\r\n 0 \r\n";
  return bytes + "\x1a";
}

class ScoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id keep tests that run at the same time out of each other's
    // folders. Leftovers under the same name are cleared first, because some tests need the score
    // file to be absent.
    folder_ = fs::temp_directory_path() /
              ("zq_scores_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    g_->m.files.folder = folder_;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path file() const { return folder_ / scores::scoreFileName; }
  // Gives nothing for a missing file, as distinct from an empty string for an empty one. Binary
  // mode keeps the line ends and the 0x1a byte as they are on the disk.
  std::optional<std::string> bytes() const {
    std::ifstream in(file(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& content) const {
    std::ofstream(file(), std::ios::binary) << content;
  }
  // Ends the game with `score`, answers the question with `answer` and types
  // `name` when the answer was yes.
  Stage finishGame(int score, const std::string& answer, const std::string& name = "") {
    g_->state.score = score;
    // Keys are read in this order: the answer, the name one letter at a time, then the return that
    // ends it. The return is queued even without an answer.
    if (!answer.empty()) g_->m.keyboard.queue.push_back(answer);
    for (char c : name) g_->m.keyboard.queue.emplace_back(1, c);
    g_->m.keyboard.queue.emplace_back(1, '\r');
    // Past this clock time the run ends with RunEnded, so a game still waiting for a key fails the
    // test and does not hang.
    g_->m.clock.untilUs = g_->m.clock.nowUs + 60'000'000;  // nobody answers: the run ends
    return play::gameOver(*g_);
  }

  std::unique_ptr<Game> g_ = testing::newGame();
  fs::path folder_;
};

TEST_F(ScoreFile, MissingFileIsCreatedWithFiveEmptyEntries) {
  scores::loadHighScores(*g_);
  EXPECT_EQ(bytes(), defaultFile());
  EXPECT_EQ(bytes()->size(), 36U);
  EXPECT_EQ(g_->state.highScores, (std::array<int, 5>{}));
  EXPECT_EQ(g_->state.highNames, (std::array<std::string, 5>{}));
}

TEST_F(ScoreFile, ASaveCutShortLeavesNothingBehindForTheNextRun) {
  write(defaultFile());
  // The temporary file stops in the middle of an entry. Loading must delete it and take the table
  // from the complete file.
  std::ofstream(folder_ / "ZQ.SCO.tmp", std::ios::binary) << "ANN\r\n 2";
  scores::loadHighScores(*g_);
  EXPECT_FALSE(fs::exists(folder_ / "ZQ.SCO.tmp"));
  EXPECT_EQ(bytes(), defaultFile());
}

TEST_F(ScoreFile, NamesWithCommasQuotesAndSpacesComeBackUnchanged) {
  // A name is its whole line, so commas, quotes and outer spaces belong to it and nothing is
  // escaped. A score's minus sign takes the place of the leading space, as in "-7 ".
  const std::string content =
      "ANN\r\n 250 \r\n"
      "O'Brien, \"Bob\"\r\n 200 \r\n"
      "\r\n 150 \r\n"
      "  two  spaces \r\n 100 \r\n"
      "LOW\r\n-7 \r\n\x1a";
  write(content);
  scores::loadHighScores(*g_);
  EXPECT_EQ(g_->state.highNames,
            (std::array<std::string, 5>{"ANN", "O'Brien, \"Bob\"", "", "  two  spaces ", "LOW"}));
  EXPECT_EQ(g_->state.highScores, (std::array<int, 5>{250, 200, 150, 100, -7}));
  scores::saveHighScores(*g_);
  EXPECT_EQ(bytes(), content);
}

TEST_F(ScoreFile, DamagedFileIsAnErrorNamingItsLineAndIsLeftAlone) {
  struct Case {
    const char* what;
    std::string content;
    int number;
    const char* line;
  };
  const Case cases[] = {
      {"empty", "", services::errorReadPastEnd, "line 1"},
      {"short", "ANN\r\n 250 \r\nBOB\r\n\x1a", services::errorReadPastEnd, "line 4"},
      {"not a number", "ANN\r\n 250 \r\nBOB\r\n lots \r\n\x1a", services::errorInvalidArgument,
       "line 4"},
      {"too large", "ANN\r\n 99999 \r\n\x1a", services::errorInvalidArgument, "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = testing::newGame();
    g->m.files.folder = folder_;
    g->state.highNames[0] = "KEPT";
    write(c.content);
    try {
      scores::loadHighScores(*g);
      ADD_FAILURE() << "a damaged file loads";
    } catch (const services::ServiceError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_NE(std::string(e.what()).find("ZQ.SCO"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
    }
    EXPECT_EQ(bytes(), c.content);
    // A failed load must leave the table in memory as it was, not half filled: in the short case
    // the first entry is readable, yet it may not replace KEPT.
    EXPECT_EQ(g->state.highNames[0], "KEPT");
  }
}

TEST_F(ScoreFile, DefaultFileThatCannotBeWrittenIsAnError) {
  // A missing file alone is no error, since loading creates it. Here the folder is missing too, so
  // creating fails, and the error must not be the ordinary file-not-found.
  g_->m.files.folder = folder_ / "missing";
  try {
    scores::loadHighScores(*g_);
    ADD_FAILURE() << "loading goes on without a file";
  } catch (const services::ServiceError& e) {
    EXPECT_NE(e.number(), services::errorFileNotFound);
    EXPECT_NE(std::string(e.what()).find("ZQ.SCO"), std::string::npos) << e.what();
  }
}

TEST_F(ScoreFile, EntryOfANameIsWrittenAtOnce) {
  scores::loadHighScores(*g_);
  EXPECT_EQ(finishGame(250, "Y", "ANN"), Stage::mainMenu);
  std::string expected = "ANN\r\n 250 \r\n";
  for (int i = 0; i < 4; ++i) expected += "\r\n 0 \r\n";
  EXPECT_EQ(bytes(), expected + "\x1a");
  EXPECT_EQ(g_->state.highNames[0], "ANN");
  EXPECT_EQ(g_->state.highScores[0], 250);
}

TEST_F(ScoreFile, ScoreGoesBelowEveryEqualOneAndPushesTheLastOut) {
  struct Case {
    int score;
    std::array<std::string, 5> names;  // the table afterwards
  };
  // The table holds 500, 300, 300, 100, 0. A 300 passes only the 100 and the 0 and lands fourth,
  // below both equal scores, while 301 passes those two as well and lands second. In each case E
  // drops out.
  const Case cases[] = {
      {600, {"NEW", "A", "B", "C", "D"}}, {301, {"A", "NEW", "B", "C", "D"}},
      {300, {"A", "B", "C", "NEW", "D"}}, {101, {"A", "B", "C", "NEW", "D"}},
      {100, {"A", "B", "C", "D", "NEW"}}, {1, {"A", "B", "C", "D", "NEW"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    g_->state.highNames = {"A", "B", "C", "D", "E"};
    g_->state.highScores = {500, 300, 300, 100, 0};
    // Needed because the entry goes into the table on the disk, where the previous case left its
    // own.
    scores::saveHighScores(*g_);  // as the game found it on the disk
    ASSERT_EQ(finishGame(c.score, "y", "NEW"), Stage::mainMenu);
    EXPECT_EQ(g_->state.highNames, c.names);
    for (int i = 0; i < 5; ++i) {
      if (c.names[i] == "NEW") {
        EXPECT_EQ(g_->state.highScores[i], c.score);
      }
    }
  }
}

// Another game in the same folder saved since this one read the table.
TEST_F(ScoreFile, ANewScoreGoesIntoTheTableAsItIsOnTheDiskNow) {
  // Writes entries in the file's format: 35 becomes " 35 " and -7 would become "-7 ". It serves
  // for the files on the disk and, at the end, for the table in memory, so both compare as text.
  auto table = [](const std::vector<std::pair<std::string, int>>& entries) {
    std::string bytes;
    for (const auto& [name, score] : entries) {
      bytes += name + "\r\n" + (score < 0 ? "-" : " ") + std::to_string(std::abs(score)) + " \r\n";
    }
    return bytes + "\x1a";
  };
  const std::string atStart = table({{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}});
  struct Case {
    std::string what;
    std::string now;  // the file when the name has been typed
    int score;
    std::string saved;
  };
  // 35 has a place in the table read at the start, but the disk decides: with X added it goes
  // fourth and D drops out, with five higher scores it is left out. When the disk's table is
  // damaged or gone, the table in memory is used, so 35 goes third and E drops out.
  const Case cases[] = {
      {"a higher score saved meanwhile",
       table({{"X", 99}, {"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}}), 35,
       table({{"X", 99}, {"A", 50}, {"B", 40}, {"NEW", 35}, {"C", 30}})},
      {"the table filled with higher scores meanwhile",
       table({{"V", 90}, {"W", 80}, {"X", 70}, {"Y", 60}, {"Z", 55}}), 35,
       table({{"V", 90}, {"W", 80}, {"X", 70}, {"Y", 60}, {"Z", 55}})},
      {"the table emptied meanwhile", table({{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}), 35,
       table({{"NEW", 35}, {"", 0}, {"", 0}, {"", 0}, {"", 0}})},
      {"the table damaged meanwhile", "ANN\r\n", 35,
       table({{"A", 50}, {"B", 40}, {"NEW", 35}, {"C", 30}, {"D", 20}})},
      {"the table removed meanwhile", "", 35,
       table({{"A", 50}, {"B", 40}, {"NEW", 35}, {"C", 30}, {"D", 20}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ = testing::newGame();
    g_->m.files.folder = folder_;
    write(atStart);
    scores::loadHighScores(*g_);
    if (c.now.empty()) {
      fs::remove(file());
    } else {
      write(c.now);
    }
    ASSERT_EQ(finishGame(c.score, "y", "NEW"), Stage::mainMenu);
    EXPECT_EQ(bytes(), c.saved);
    const std::string shown = table({{g_->state.highNames[0], g_->state.highScores[0]},
                                     {g_->state.highNames[1], g_->state.highScores[1]},
                                     {g_->state.highNames[2], g_->state.highScores[2]},
                                     {g_->state.highNames[3], g_->state.highScores[3]},
                                     {g_->state.highNames[4], g_->state.highScores[4]}});
    EXPECT_EQ(shown, c.saved) << "the game shows the table it saved";
  }
}

TEST_F(ScoreFile, NegativeScoresKeepTheirOrder) {
  struct Case {
    int score;
    std::array<std::string, 5> names;  // the table afterwards
  };
  // The table holds 10, 0, -2, -2, -9. A -1 goes below 0 and above both -2s; a -2 goes below its
  // equals and pushes out E; a -9 would have to go below the equal last entry, so it earns no
  // place.
  const Case cases[] = {
      {-1, {"A", "B", "NEW", "C", "D"}},
      {-2, {"A", "B", "C", "D", "NEW"}},
      {-9, {"A", "B", "C", "D", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    g_->state.highNames = {"A", "B", "C", "D", "E"};
    g_->state.highScores = {10, 0, -2, -2, -9};
    scores::saveHighScores(*g_);  // as the game found it on the disk
    ASSERT_EQ(finishGame(c.score, "y", "NEW"), Stage::mainMenu);
    EXPECT_EQ(g_->state.highNames, c.names);
  }
}

TEST_F(ScoreFile, ScoreEarningNoPlaceGoesStraightToTheMenu) {
  for (int score : {0, -3}) {
    SCOPED_TRACE(score);
    scores::loadHighScores(*g_);
    // Nothing is queued: a question would wait until the run ends.
    EXPECT_EQ(finishGame(score, ""), Stage::mainMenu);
    EXPECT_EQ(bytes(), defaultFile());
  }
}

TEST_F(ScoreFile, NoAnswerLeavesTableAndFileAlone) {
  struct Case {
    const char* what;
    std::string key;
    bool joystickOn;
    bool buttonHeld;
  };
  const Case cases[] = {
      {"N", "N", false, false},
      {"n", "n", false, false},
      {"button with the joystick on", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(defaultFile());
    scores::loadHighScores(*g_);
    g_->state.joystickOn = c.joystickOn;
    // The joystick is attached in each case, but only the last has it switched on, and a held
    // button then answers no without a key.
    g_->m.sticks.attached = {true, true};
    g_->m.sticks.held = {false, c.buttonHeld};
    // Changed in memory only. If a refusal wrote out the table in memory, this name would turn up
    // in the file and the comparison with the default bytes would fail.
    g_->state.highNames[4] = "UNSAVED";
    EXPECT_EQ(finishGame(10, c.key), Stage::mainMenu);
    EXPECT_EQ(g_->state.highScores[0], 0);
    EXPECT_EQ(bytes(), defaultFile());
  }
}

TEST_F(ScoreFile, ButtonsAreIgnoredWhileTheJoystickIsOff) {
  scores::loadHighScores(*g_);
  g_->m.sticks.attached = {true, true};
  g_->m.sticks.held = {true, true};
  // With the joystick on, a held button could answer no before this key comes. The return that
  // finishGame queues comes earlier too and must not count as an answer.
  testing::pressAfter(*g_, 3000, "y");
  for (const char* key : {"B", "O", "B", "enter"}) testing::pressAfter(*g_, 10, key);
  EXPECT_EQ(finishGame(40, ""), Stage::mainMenu);
  EXPECT_EQ(g_->state.highNames[0], "BOB");
  EXPECT_EQ(g_->state.highScores[0], 40);
}

// The question and then the name line, as the screen shows them while the
// game waits for an answer and then for the name.
TEST_F(ScoreFile, QuestionAndNameLineReadExactly) {
  scores::loadHighScores(*g_);
  g_->state.score = 90;
  services::locate(g_->m, 12, 3);
  services::printText(g_->m, "left over");
  testing::pressAfter(*g_, 2000, "y");
  for (const char* key : {"K", "I", "M"}) testing::pressAfter(*g_, 10, key);
  // One second is less than the delay of the "y", so the run ends while the question is still
  // waiting and the screen can be read in that state.
  g_->m.clock.untilUs = g_->m.clock.nowUs + 1'000'000;
  EXPECT_THROW(play::gameOver(*g_), services::RunEnded);
  const services::Screen& screen = g_->m.screen;
  const std::vector<std::string> question = {
      "Congratulations: A NEW HIGH SCORE!", "Do you wish to enter your",
      "name in the ZQ Hall of FAME?",       "Please answer Y for Yes or",
      " N for No. (JOYSTICK = NO):",        ""};
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(testing::rowText(screen, row), question[row - 1]) << "row " << row;
  }
  EXPECT_EQ(testing::rowText(screen, 12), "") << "the screen was cleared first";
  EXPECT_EQ(screen.cursorRow, 5);
  EXPECT_EQ(screen.cursorColumn, 28) << "the cursor waits after the colon";

  // Asked again, the "y" comes and the name is typed, but not ended.
  g_->m.clock.untilUs = g_->m.clock.nowUs + 5'000'000;
  EXPECT_THROW(play::gameOver(*g_), services::RunEnded);
  EXPECT_EQ(testing::rowText(screen, 1), "What is your name:");
  EXPECT_EQ(testing::rowText(screen, 2, 1, 3), "KIM") << "typed on the second row, no prompt";
  EXPECT_EQ(testing::rowText(screen, 3), "");
  EXPECT_EQ(bytes(), defaultFile()) << "nothing is saved before the name is ended";
}

TEST_F(ScoreFile, GameThatPlayedItselfAsksNothing) {
  scores::loadHighScores(*g_);
  g_->state.demoMode = true;
  // A score of 5000 would take first place and the keys for an entry are queued, so only demoMode
  // can keep the table unchanged.
  EXPECT_EQ(finishGame(5000, "y", "ROBOT"), Stage::mainMenu);
  EXPECT_EQ(g_->state.highScores[0], 0);
  EXPECT_EQ(bytes(), defaultFile());
}

}  // namespace
}  // namespace zq
