#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/clock.h"
#include "services/errors.h"
#include "services/machine.h"
#include "services/sound.h"

namespace zq::services {
namespace {

// When a sound was handed to the audio: its start, and where the game
// clock stood then (sound time both).
struct Handover {
  std::int64_t start = 0;
  std::int64_t clock = 0;
  bool operator==(const Handover&) const = default;
};

// A headless host that keeps what the services hand to the audio.
class AudioLog final : public host::Host {
 public:
  AudioLog(std::vector<std::string>& calls, std::vector<Handover>& handed, const Clock& clock)
      : calls_(calls), handed_(handed), clock_(clock) {}
  void present(std::span<const std::uint8_t>, const std::array<host::Rgb, 4>&) override {}
  void waitUntil(std::int64_t) override {}
  void takeEvents(std::vector<host::Event>&) override {}
  void queueSound(int frequency, int units, std::int64_t start) override {
    calls_.push_back(std::to_string(frequency) + " " + std::to_string(units));
    handed_.push_back({start, clock_.nowUs * soundTimePerUs});
  }
  void clearSound(std::int64_t at) override {
    calls_.emplace_back("clear");
    handed_.push_back({at, clock_.nowUs * soundTimePerUs});
  }
  void showError(const std::string&, const std::string&) override {}

 private:
  std::vector<std::string>& calls_;
  std::vector<Handover>& handed_;
  const Clock& clock_;
};

// The first microsecond of the game clock at which `units` have passed.
std::int64_t usAfter(std::int64_t units) {
  return (units * soundTimePerUnit + soundTimePerUs - 1) / soundTimePerUs;
}

class SoundQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    m.host = std::make_unique<AudioLog>(calls, handed, m.clock);
    m.screen.changed = false;
  }
  std::vector<std::int64_t> starts() const {
    std::vector<std::int64_t> s;
    for (const QueuedSound& q : m.sound.queue) s.push_back(q.start);
    return s;
  }
  std::vector<std::string> calls;
  std::vector<Handover> handed;
  Machine m;
};

TEST_F(SoundQueue, BackgroundMusicReturnsAtOnceAndPlaysNoteAfterNote) {
  playMusic(m, "mbt250l16n60n40");
  EXPECT_EQ(m.clock.nowUs, 0);
  constexpr std::int64_t u = soundTimePerUnit;
  EXPECT_EQ(starts(), (std::vector<std::int64_t>{0, 29 * u, 33 * u, 62 * u}));
  EXPECT_EQ(calls, (std::vector<std::string>{"1976 29", "0 4", "622 29", "0 4"}));
  EXPECT_EQ(handed, (std::vector<Handover>{{0, 0}, {29 * u, 0}, {33 * u, 0}, {62 * u, 0}}));
  // Each sound leaves the queue when the clock passes its end.
  advanceClock(m, usAfter(33));
  EXPECT_EQ(starts(), (std::vector<std::int64_t>{33 * u, 62 * u}));
  advanceClock(m, usAfter(66) - m.clock.nowUs);
  EXPECT_TRUE(m.sound.queue.empty());
}

TEST_F(SoundQueue, ForegroundTonesSoundOneAfterTheOther) {
  m.clock.nowUs = 1000;
  playTone(m, 80, 1);
  EXPECT_EQ(m.clock.nowUs, 1000) << "the first tone returns at once";
  playTone(m, 90, 1);
  // The second waited for the first to end, and starts right at its end.
  EXPECT_EQ(m.clock.nowUs, 1000 + usAfter(32));
  ASSERT_EQ(m.sound.queue.size(), 1u);
  EXPECT_EQ(m.sound.queue.front().frequency, 90);
  EXPECT_EQ(m.sound.queue.front().start, 1000 * soundTimePerUs + 32 * soundTimePerUnit);
  EXPECT_EQ(calls, (std::vector<std::string>{"80 32", "90 32"}));
  // Each was handed to the audio with its start before the clock got
  // there, so that the second joins the first without a gap.
  const std::int64_t t0 = 1000 * soundTimePerUs;
  EXPECT_EQ(handed, (std::vector<Handover>{{t0, t0}, {t0 + 32 * soundTimePerUnit, t0}}));
}

TEST_F(SoundQueue, ForegroundMusicWaitsForEverySoundBeforeIt) {
  playMusic(m, "mbt250l16n60");  // 29 + 4 units in the background
  playMusic(m, "mfn40");
  // The note waited for the first note and its silence; its own silence
  // waited for the note: the call returns as the last sound starts.
  EXPECT_EQ(m.clock.nowUs, usAfter(33 + 29));
  ASSERT_EQ(m.sound.queue.size(), 1u);
  EXPECT_EQ(m.sound.queue.front().frequency, 0);
  EXPECT_EQ(m.sound.queue.front().start, (33 + 29) * soundTimePerUnit);
}

TEST_F(SoundQueue, AToneAfterTheQueueRanDryStartsNow) {
  playMusic(m, "mbt250l16n60");
  advanceClock(m, 100'000);
  playTone(m, 440, 1);
  ASSERT_EQ(m.sound.queue.size(), 1u);
  EXPECT_EQ(m.sound.queue.front().start, 100'000 * soundTimePerUs);
}

TEST_F(SoundQueue, ZeroLengthTonesSilenceAtOnce) {
  for (double ticks : {0.0, 0.005, 0.015}) {
    SCOPED_TRACE(ticks);
    Machine fresh;
    std::vector<std::string> heard;
    std::vector<Handover> handedFresh;
    fresh.host = std::make_unique<AudioLog>(heard, handedFresh, fresh.clock);
    playMusic(fresh, "mbt250l16n60n40n30");
    advanceClock(fresh, 10'000);  // the first note is sounding
    playTone(fresh, 300, ticks);
    EXPECT_EQ(fresh.clock.nowUs, 10'000);
    EXPECT_TRUE(fresh.sound.queue.empty());
    EXPECT_EQ(heard.back(), "clear");
    EXPECT_EQ(handedFresh.back().start, 10'000 * soundTimePerUs) << "silenced at its time";
    // What comes next starts now, not after the dropped notes.
    playTone(fresh, 50, 0.5);
    ASSERT_EQ(fresh.sound.queue.size(), 1u);
    EXPECT_EQ(fresh.sound.queue.front().start, 10'000 * soundTimePerUs);
  }
}

TEST_F(SoundQueue, ZeroLengthToneSilencesInTheForegroundWithoutWaiting) {
  playTone(m, 80, 1);
  playTone(m, 50, 0);
  EXPECT_EQ(m.clock.nowUs, 0);
  EXPECT_TRUE(m.sound.queue.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"80 32", "clear"}));
}

TEST_F(SoundQueue, AFullBackgroundQueueHolds256WaitingBesidesThePlayingOne) {
  playMusic(m, "mb");
  // The first starts at once and leaves the queue; 256 wait behind it.
  for (int i = 0; i < 257; ++i) playTone(m, 100 + i, 0.25);  // 8 units each
  EXPECT_EQ(m.clock.nowUs, 0);
  EXPECT_EQ(m.sound.queue.size(), 257u);
  playTone(m, 999, 0.25);
  // The 258th waited until the first had ended and the second started,
  // and no longer.
  EXPECT_EQ(m.clock.nowUs, usAfter(8));
  EXPECT_EQ(m.sound.queue.size(), 257u);
  EXPECT_EQ(m.sound.queue.back().frequency, 999);
  EXPECT_EQ(m.sound.queue.back().start, soundTimePerUnit * 257 * 8);
  playTone(m, 998, 0.25);
  EXPECT_EQ(m.clock.nowUs, usAfter(16));
  // Every sound was handed over, in order, joined to the one before.
  ASSERT_EQ(handed.size(), 259u);
  for (std::size_t i = 0; i < handed.size(); ++i) {
    ASSERT_EQ(handed[i].start, static_cast<std::int64_t>(i) * 8 * soundTimePerUnit) << i;
  }
}

TEST_F(SoundQueue, TheRunEndsWhileWaitingForASound) {
  m.clock.untilUs = 20'000;
  playTone(m, 80, 1);
  EXPECT_THROW(playTone(m, 90, 1), RunEnded);
  EXPECT_EQ(m.clock.nowUs, 20'000);
}

}  // namespace
}  // namespace zq::services
