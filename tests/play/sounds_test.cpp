// What the speaker is given, and the colours the screen flashes, when the
// pieces jump, fall and are caught, and when a board is finished.

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/game_fixture.h"

namespace zq {
namespace {

using play::Stage;
using Sound = std::pair<int, int>;  // frequency, units of 1/32 tick; {0, 0} silences
using Sounds = std::vector<Sound>;

const Sound silenced{0, 0};

// The sounds handed to the speaker, without the short rests between notes.
Sounds heard(const std::vector<Sound>& all) {
  Sounds out;
  for (const Sound& s : all) {
    // A rest is a zero frequency with a length above zero, and only that is dropped. {0, 0} has no
    // length, so it stays, and the cases below can count how often the speaker is silenced.
    if (s.first != 0 || s.second == 0) out.push_back(s);
  }
  return out;
}

// What a music string gives the speaker in the game's music state.
Sounds notes(std::string_view music) {
  services::Machine m;
  m.host = std::make_unique<testing::ProbeHost>(host::openHeadlessHost());
  // Recording is still off here, so nothing this first string hands to the speaker gets into the
  // result. It has to run on the same machine and before `music`, because the notes are played in
  // the state it leaves behind.
  services::playMusic(m, "mbt250l16");
  auto& probe = static_cast<testing::ProbeHost&>(*m.host);
  probe.keepSounds = true;
  services::playMusic(m, music);
  return heard(probe.sounds);
}

Sounds operator+(Sounds a, const Sounds& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Sounds times(int n, const Sounds& s) {
  Sounds out;
  for (int i = 0; i < n; ++i) out = out + s;
  return out;
}

// Tones from `from` down to `to` Hz in steps of 10, each `units` long.
Sounds fallingTone(int from, int to, int units) {
  // Both ends are included when the span is a multiple of 10: 500 down to 200 gives 31 tones, 600
  // down to 200 gives 41. A `from` below `to` gives none.
  Sounds out;
  for (int f = from; f >= to; f -= 10) out.emplace_back(f, units);
  return out;
}

struct SoundCase {
  const char* what;
  std::function<Stage(Game&)> act;  // Stage::startPlay also for a jump that lands
  Sounds expected;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.what; }

class PieceSounds : public ::testing::TestWithParam<SoundCase> {};

TEST_P(PieceSounds, AreHandedToTheSpeakerInOrder) {
  const SoundCase& c = GetParam();
  auto g = testing::newGame();
  g->state.round = 1;
  testing::pressAfter(*g, 5000, "space");  // for the prompt after a loss
  // Switched on after the game is set up, so that only what `act` causes is recorded. This
  // includes placing the piece, which therefore has to be silent for the lists to match.
  testing::probe(*g).keepSounds = true;
  c.act(*g);
  EXPECT_EQ(heard(testing::probe(*g).sounds), c.expected);
}

// Namespace-scope objects in one source file are initialised from top to bottom, so these may use
// what stands above them. Each notes() call starts a fresh machine, so no string's result depends
// on an earlier one.
const Sounds promptTune = notes("n60n40");
const Sounds rollNotes = notes("n46") + notes("n46") + notes("n50") + notes("n44");

INSTANTIATE_TEST_SUITE_P(
    Cases, PieceSounds,
    ::testing::Values(SoundCase{"HeroJumpOneNoteAtTheStart",
                                [](Game& g) {
                                  testing::putHeroOn(g, 1);
                                  EXPECT_EQ(play::heroJump(g, "LR"), std::nullopt);
                                  return Stage::startPlay;
                                },
                                notes("n20")},
                      // 47 frames of the drop from the apex, each silencing the speaker,
                      // then one silence more before the prompt's tune.
                      SoundCase{"HeroFallFromTheApex",
                                [](Game& g) {
                                  testing::putHeroOn(g, 1);
                                  // The optional must hold a stage here, so this case needs a tile
                                  // and a direction that lead off the board.
                                  return *play::heroJump(g, "UR");
                                },
                                notes("n20") + times(6, notes("n30")) + times(6, notes("n20")) +
                                    times(48, {silenced}) + promptTune},
                      SoundCase{"HeroCaught",
                                [](Game& g) {
                                  testing::putHeroOn(g, 5);
                                  return play::heroCaught(g);
                                },
                                fallingTone(500, 200, 16) + fallingTone(500, 200, 16) + promptTune},
                      SoundCase{"SnakeJump",
                                [](Game& g) {
                                  testing::putSnakeOn(g, 13);
                                  EXPECT_EQ(play::moveSnake(g, "LL"), std::nullopt);
                                  return Stage::startPlay;
                                },
                                rollNotes},
                      SoundCase{"SnakeFall",
                                [](Game& g) {
                                  testing::putSnakeOn(g, 25);
                                  return play::snakeFall(g);
                                },
                                fallingTone(600, 200, 32) + promptTune},
                      SoundCase{"FruitRoll",
                                [](Game& g) {
                                  testing::putFruitOn(g, 1);
                                  play::moveFruit(g);
                                  // The direction is left to the random numbers, so the check asks
                                  // only that the fruit left tile 1; the expected notes are the
                                  // same either way.
                                  EXPECT_NE(g.state.fruitTile, 1);
                                  return Stage::startPlay;
                                },
                                rollNotes},
                      SoundCase{"FruitOffTheBottomRowIsSilent",
                                [](Game& g) {
                                  testing::putFruitOn(g, 28);
                                  play::moveFruit(g);
                                  // Tile 0 means the fruit is off the board. The empty list also
                                  // rules out a silencing {0, 0}, since heard() keeps those.
                                  EXPECT_EQ(g.state.fruitTile, 0);
                                  return Stage::startPlay;
                                },
                                {}}),
    [](const auto& info) { return std::string(info.param.what); });

struct JumpFramesCase {
  const char* what;
  bool snake;  // otherwise the fruit
  int frames;  // shown during the jump: the arc's three, and the end after a final wait
};

void PrintTo(const JumpFramesCase& c, std::ostream* os) { *os << c.what; }

class JumpFrames : public ::testing::TestWithParam<JumpFramesCase> {};

// Both pieces start on tile 13 and make the same jump, so one set of positions serves for both and
// only the number of frames differs.
TEST_P(JumpFrames, TheSnakeWaitsOnceMoreAtTheEndAndTheFruitDoesNot) {
  const JumpFramesCase& c = GetParam();
  auto g = testing::newGame();
  const services::SpriteImage& image = c.snake ? g->snakeImage : g->fruitImage;
  if (c.snake) {
    testing::putSnakeOn(*g, 13);
  } else {
    testing::putFruitOn(*g, 13);
    g->m.random.x = testing::stateGiving(0.75F);  // a roll to the left
  }
  // Done before recording starts, so that the standing piece does not count as a frame of the
  // jump.
  services::pause(g->m, 10);  // the piece shown standing
  testing::probe(*g).keepFrames = true;
  if (c.snake) {
    ASSERT_EQ(play::moveSnake(*g, "LL"), std::nullopt);
  } else {
    play::moveFruit(*g);
  }
  const int x = c.snake ? g->state.snakeX : g->state.fruitX;
  const int y = c.snake ? g->state.snakeY : g->state.fruitY;
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 78);
  const auto& frames = testing::probe(*g).frames;
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.frames));
  // Rows count downwards, so the piece rises from y 60 to 57 and then drops through 67 to the
  // landing at 78, while x goes 131, 127, 123, 120.
  const std::vector<std::pair<int, int>> arc = {{131, 60}, {127, 57}, {123, 67}};
  for (std::size_t i = 0; i < arc.size(); ++i) {
    EXPECT_EQ(frames[i], testing::imageAlone(image, arc[i].first, arc[i].second)) << "frame " << i;
  }
  if (c.frames == 4) {
    EXPECT_EQ(frames[3], testing::imageAlone(image, x, y));
  }
  // The fruit's last position is drawn but not shown as a frame within the move, so the landing is
  // checked in the screen's own pixels, for both pieces.
  EXPECT_EQ(std::vector<std::uint8_t>(g->m.screen.pixels.begin(), g->m.screen.pixels.end()),
            testing::imageAlone(image, x, y));
}

INSTANTIATE_TEST_SUITE_P(Pieces, JumpFrames,
                         ::testing::Values(JumpFramesCase{"Snake", true, 4},
                                           JumpFramesCase{"Fruit", false, 3}),
                         [](const auto& info) { return std::string(info.param.what); });

// The colours each frame was shown in, from a first one on, with the game
// clock's time since that first frame; a frame in the same colours as the
// one before is left out.
std::vector<std::pair<std::array<host::Rgb, 4>, std::int64_t>> colourSpells(Game& g) {
  const auto& probe = testing::probe(g);
  std::vector<std::pair<std::array<host::Rgb, 4>, std::int64_t>> out;
  for (std::size_t i = 0; i < probe.frameColours.size(); ++i) {
    // Only the frame just before counts, so a set of colours that comes back later gets a new
    // entry. Frames in colours A, A, B at 0, 10 and 20 microseconds give {A, 0} and {B, 20}.
    if (!out.empty() && out.back().first == probe.frameColours[i]) continue;
    out.emplace_back(probe.frameColours[i], probe.frameTimesUs[i] - probe.frameTimesUs[0]);
  }
  return out;
}

// The game clock that pause(n) takes.
std::int64_t pauseUs(int n) {
  // Measured on a new game instead of written as a number, so the tests below follow whatever
  // length pause() gives to n.
  auto g = testing::newGame();
  std::int64_t before = g->m.clock.nowUs;
  services::pause(g->m, n);
  return g->m.clock.nowUs - before;
}

TEST(Flashes, CaptureShowsTwoColourSetsForALongWaitEachThenThePlayersOwn) {
  auto g = testing::newGame();
  g->state.background = 2;
  g->state.palette = 0;
  services::setColours(g->m, 2, 0);
  testing::putHeroOn(*g, 5);
  services::pause(g->m, 10);
  testing::pressAfter(*g, 5000, "space");
  testing::probe(*g).keepFrames = true;
  ASSERT_EQ(play::heroCaught(*g), Stage::startPlay);
  auto spells = colourSpells(*g);
  // More than three spells are allowed, because the prompt after the capture is recorded too.
  ASSERT_GE(spells.size(), 3U);
  EXPECT_EQ(spells[0].first, services::displayColours(4, 0));
  EXPECT_EQ(spells[1].first, services::displayColours(12, 1));
  EXPECT_EQ(spells[1].second, pauseUs(1000));
  EXPECT_EQ(spells[2].first, services::displayColours(2, 0)) << "the player's own colours";
  EXPECT_EQ(spells[2].second, 2 * pauseUs(1000));
}

TEST(Flashes, FinishedBoardFlashesThreeColourSetsThenGivesThePlayersOwnBack) {
  auto g = testing::newGame();
  g->state.background = 6;
  g->state.palette = 0;
  services::setColours(g->m, 6, 0);
  g->state.snakeTile = 9;
  std::int64_t before = g->m.clock.nowUs;
  testing::probe(*g).keepFrames = true;
  play::flashBoard(*g);
  auto spells = colourSpells(*g);
  // Exactly three: a frame shown in the restored colours would add a fourth spell. The restoring
  // is therefore checked below in the screen's settings, not in the frames.
  ASSERT_EQ(spells.size(), 3U);
  EXPECT_EQ(spells[0].first, services::displayColours(9, 0));
  EXPECT_EQ(spells[1].first, services::displayColours(0, 1));
  EXPECT_EQ(spells[1].second, pauseUs(500));
  EXPECT_EQ(spells[2].first, services::displayColours(5, 1));
  EXPECT_EQ(spells[2].second, 2 * pauseUs(500));
  // The flashing takes three waits and no other clock time, so the last set of colours lasts as
  // long as the others.
  EXPECT_EQ(g->m.clock.nowUs - before, 3 * pauseUs(500));
  EXPECT_EQ(g->m.screen.background, 6);
  EXPECT_EQ(g->m.screen.palette, 0);
  EXPECT_EQ(g->state.bonusBase, 25);
}

}  // namespace
}  // namespace zq
