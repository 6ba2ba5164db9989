// Whole games: the same input gives the same game, and the game that plays
// itself runs game after game without the stack or the heap growing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../support/game_fixture.h"
#include "../support/heap_count.h"
#include "../support/string_log.h"
#include "services/errors.h"

namespace zq {
namespace {

using play::Stage;

struct GameRecord {
  int startsOfPlay = 0;      // stage calls of startPlay: one per hero sent out
  std::uintptr_t depth = 0;  // deepest wait, in bytes below the driver
  long liveAtEnd = 0;
};

// The driver of the program with the menu left out: when a game ends the
// next one starts at once, played by the autopilot.
std::vector<GameRecord> playGames(Game& g, int games, bool demo) {
  std::vector<GameRecord> records(1);
  auto driver = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  g.state.demoMode = demo;
  Stage stage = Stage::startGame;
  for (;;) {
    GameRecord& r = records.back();
    switch (stage) {
      case Stage::startGame:
        stage = play::startGame(g);
        break;
      case Stage::roundSetUp:
        stage = play::roundSetUp(g);
        break;
      case Stage::startPlay:
        ++r.startsOfPlay;
        stage = play::startPlay(g);
        break;
      case Stage::roundAdvance:
        stage = play::roundAdvance(g);
        break;
      case Stage::gameOver:
        stage = play::gameOver(g);
        break;
      case Stage::mainMenu:
        r.depth = driver - testing::probe(g).lowestFrame;
        r.liveAtEnd = testing::liveHeapBlocks();
        if (static_cast<int>(records.size()) == games) return records;
        testing::probe(g).lowestFrame = 0;
        records.emplace_back();
        g.state.demoMode = true;
        stage = Stage::startGame;
        break;
      default:
        ADD_FAILURE() << "a game asked for stage " << static_cast<int>(stage);
        return records;
    }
  }
}

TEST(Autopilot, PlaysTenGamesInARowWithoutTheStackOrHeapGrowing) {
  auto g = testing::newGame();
  auto records = playGames(*g, 10, true);
  ASSERT_EQ(records.size(), 10U);
  long mostLive = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("game " + std::to_string(i + 1));
    // Every hero is sent out from the driver: a lost turn returns to it.
    EXPECT_GE(records[i].startsOfPlay, 3);
    EXPECT_GT(records[i].depth, 0U);
    EXPECT_LE(records[i].depth, records[0].depth + 256) << "a later game runs deeper";
    if (i < 3) mostLive = std::max(mostLive, records[i].liveAtEnd);
  }
  EXPECT_LE(records.back().liveAtEnd, mostLive) << "the heap grows from game to game";
}

struct Outcome {
  int score = 0;
  int round = 0;
  std::string sounds;
  std::vector<std::uint8_t> screen;
};

// A player's game from fixed keys: the prompts' space bar and a round trip
// of jumps, until the game clock reaches two minutes.
Outcome scriptedGame() {
  auto g = testing::newGame();
  auto log = std::make_unique<testing::StringLog>();
  auto* sounds = log.get();
  g->m.recording.soundLog = std::move(log);
  std::string script;
  // Round and round tiles 1, 3, 5 and 2; a space now and then for the prompts.
  const char* keys[] = {"space", "5", "4", "7", "8"};
  for (int i = 0; i < 170; ++i) {
    script += std::to_string(1000 + 700 * i) + " key " + keys[i % 5] + "\n";
  }
  g->m.recording.replay = services::parseReplay(script);
  g->m.clock.untilUs = 120'000'000;
  try {
    playGames(*g, 1, false);
  } catch (const services::RunEnded&) {
  }
  return {g->state.score,
          g->state.round,
          sounds->str(),
          {g->m.screen.pixels.begin(), g->m.screen.pixels.end()}};
}

TEST(Game, SameKeysGiveTheSameGame) {
  Outcome first = scriptedGame();
  Outcome second = scriptedGame();
  EXPECT_GT(first.score, 0) << "the script lands on tiles";
  EXPECT_FALSE(first.sounds.empty());
  EXPECT_EQ(first.score, second.score);
  EXPECT_EQ(first.round, second.round);
  EXPECT_EQ(first.sounds, second.sounds);
  EXPECT_EQ(first.screen, second.screen);
}

TEST(Game, RoundOneWonWithTheKeypadLeadsToRoundTwo) {
  auto g = testing::newGame();
  std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/tests/play/replays/round_one_by_keypad.txt");
  ASSERT_TRUE(in);
  g->m.recording.replay =
      services::parseReplay(std::string(std::istreambuf_iterator<char>(in), {}));
  g->m.clock.untilUs = 35'000'000;
  try {
    playGames(*g, 1, false);
    FAIL() << "the game ended before round 2";
  } catch (const services::RunEnded&) {
  }
  ASSERT_EQ(g->state.round, 2);
  EXPECT_THAT(g->state.score - 28 * 10, ::testing::AnyOf(25, 125, 225, 325))
      << "every tile once, and the round's bonus";
  EXPECT_EQ(g->state.tilesDone, 0);
  for (int n = 1; n <= board::tileCount; ++n) EXPECT_EQ(g->tiles[n].topColour, 0) << n;
  EXPECT_FALSE(g->state.demoMode);
}

}  // namespace
}  // namespace zq
