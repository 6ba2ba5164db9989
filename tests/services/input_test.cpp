/*
 * Drives readKey, readStick and readButton with events from a replay text, from a host the test
 * fills, or from keys put straight into the queue. Moving the clock is what brings events in; they
 * then wait as queued keys, joystick counts and button states until they are read. readKey moves
 * the clock by itself, while the joystick tests move it with runTo before they read. The recording
 * tests put in their own host first and compare the log with what that host handed over.
 */
#include "services/input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../support/replay_lines.h"
#include "../support/string_log.h"
#include "play/game.h"
#include "services/errors.h"
#include "services/recording.h"

namespace zq::services {
namespace {

// A host whose events the test hands in.
class ScriptedHost final : public host::Host {
 public:
  std::vector<host::Event> pending;
  void present(std::span<const std::uint8_t>, const std::array<host::Rgb, 4> &) override {}
  void waitUntil(std::int64_t) override {}
  void takeEvents(std::vector<host::Event> &out) override {
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  void queueSound(int, int, std::int64_t) override {}
  void clearSound(std::int64_t) override {}
  void showError(const std::string &, const std::string &) override {}
};

class InputTest : public ::testing::Test {
 protected:
  void replay(const std::string &text) { m.recording.replay = parseReplay(text); }
  // Lets the game clock run on to `us`, as the game's waits do.
  void runTo(std::int64_t us) { advanceClock(m, us - m.clock.nowUs); }
  // Gives the number of the ServiceError that call throws, or 0 if it returns normally; any other
  // exception passes through and fails the test.
  int errorOf(auto call) {
    try {
      call();
    } catch (const ServiceError &e) {
      return e.number();
    }
    return 0;
  }

  std::unique_ptr<Game> g = std::make_unique<Game>();
  // Bound to the machine inside g, so g has to stay declared above it: members are initialised in
  // that order.
  Machine &m = g->m;
};

TEST_F(InputTest, KeysComeOutAsCharactersOrAsZeroAndTheScanCode) {
  replay(
      "0 text a Z7\n"
      "0 key kp4\n"
      "0 key escape\n0 key enter\n0 key backspace\n"
      "0 key up\n0 key down\n0 key left\n0 key right\n"
      "0 key home\n0 key end\n0 key pgup\n0 key pgdn\n0 key ins\n0 key del\n"
      "0 key f1\n0 key f10\n");
  // Keys without a character come back as two chars, NUL and the scan code. The braces matter:
  // they build the string from a list of chars, where std::string('\0', 72) would mean zero copies
  // of one char and be empty.
  const std::vector<std::string> expected = {
      "a",
      " ",
      "Z",
      "7",
      "4",
      "\x1b",
      "\r",
      "\b",
      std::string{'\0', 72},
      std::string{'\0', 80},
      std::string{'\0', 75},
      std::string{'\0', 77},
      std::string{'\0', 71},
      std::string{'\0', 79},
      std::string{'\0', 73},
      std::string{'\0', 81},
      std::string{'\0', 82},
      std::string{'\0', 83},
      std::string{'\0', 59},
      std::string{'\0', 68},
  };
  for (const std::string &key : expected) EXPECT_EQ(readKey(m), key);
  EXPECT_EQ(readKey(m), "");
}

TEST_F(InputTest, EachPollMovesTheClockAndTakesKeysWhenTheirTimeComes) {
  replay("1 key x\n");
  EXPECT_EQ(readKey(m), "");
  EXPECT_EQ(m.clock.nowUs, keyPollUs);
  EXPECT_EQ(readKey(m), "x") << "the key is due at 1 ms, the second poll";
  EXPECT_EQ(m.clock.nowUs, 2 * keyPollUs);
  EXPECT_EQ(readKey(m), "");
}

TEST_F(InputTest, APressBetweenTwoReadsIsReportedOnce) {
  enableButtons(m);
  replay(
      "10 button A down\n10.2 button A up\n20 button B down\n20.1 button B "
      "up\n");
  // Both presses start and end long before the first read, so just the latches can still show
  // them. Numbers 0 and 2 are the latches of A and B, and reading one clears it; 1 and 3 tell
  // whether the button is down now.
  runTo(200'000);
  EXPECT_TRUE(readButton(m, 0));
  EXPECT_FALSE(readButton(m, 0));
  EXPECT_FALSE(readButton(m, 1)) << "released";
  EXPECT_TRUE(readButton(m, 2));
  EXPECT_FALSE(readButton(m, 2));
  EXPECT_FALSE(readButton(m, 3));
}

TEST_F(InputTest, AHeldButtonLatchesAgainAtTheNextClockTick) {
  enableButtons(m);
  replay("1 button B down\n");
  runTo(2000);
  EXPECT_TRUE(readButton(m, 3));
  EXPECT_TRUE(readButton(m, 2));
  EXPECT_FALSE(readButton(m, 2)) << "no tick since the last read";
  EXPECT_FALSE(readButton(m, 0)) << "joystick A's latch is its own";
  // A span of 60 ms holds a tick wherever the last one fell, and the button that is still down
  // sets its latch again.
  runTo(2000 + 60'000);  // one clock tick is about 54.9 ms
  EXPECT_TRUE(readButton(m, 2));
  EXPECT_TRUE(readButton(m, 3));
}

TEST_F(InputTest, PressesBeforeTheButtonsAreSwitchedOnAreNotLatched) {
  replay("1 button A down\n1.5 button A up\n");
  runTo(100'000);
  EXPECT_EQ(errorOf([&] { readButton(m, 0); }), errorInvalidArgument);
  enableButtons(m);
  EXPECT_FALSE(readButton(m, 0));
}

TEST_F(InputTest, AxesAreSampledTogetherByAxisZero) {
  EXPECT_EQ(readStick(m, 1), 0) << "nothing sampled yet";
  replay("1 stick A 10 20\n1 stick B 30 40\n");
  runTo(2000);
  // Axes 0 and 1 are the two counts of A, 2 and 3 those of B. Reading axis 0 samples all four, so
  // the 20 shows on axis 1 only after the next line has run.
  EXPECT_EQ(readStick(m, 1), 0) << "the last sample stands until axis 0 is read";
  EXPECT_EQ(readStick(m, 0), 10);
  EXPECT_EQ(readStick(m, 2), 30);
  EXPECT_EQ(readStick(m, 1), 20);
  EXPECT_EQ(readStick(m, 3), 40);
}

TEST_F(InputTest, AnUnpluggedJoystickKeepsItsAxesAndHoldsNoButton) {
  enableButtons(m);
  replay(
      "1 attach A\n1 stick A 100 200\n1 button A down\n"
      "2 detach A\n"
      "3 stick B 7 8\n");
  runTo(1500);
  EXPECT_EQ(readStick(m, 0), 100);
  EXPECT_TRUE(readButton(m, 1));
  runTo(2500);
  // No "up" line was given: the detach alone releases the button, while the counts 100 and 200
  // stay.
  EXPECT_FALSE(readButton(m, 1));
  EXPECT_EQ(readStick(m, 0), 100);
  EXPECT_EQ(readStick(m, 1), 200);
  runTo(3500);
  // Has to come before axis 2 is read, since it takes the new sample that holds B's 7.
  EXPECT_EQ(readStick(m, 0), 100);
  EXPECT_EQ(readStick(m, 2), 7) << "a joystick that reports is plugged in";
}

TEST_F(InputTest, AxesAndButtonsOutsideZeroToThreeAreInvalid) {
  // Switched on first because readButton raises the same error number while the buttons are off,
  // and then the range check would not be what is tested.
  enableButtons(m);
  for (int n : {-1, 4, 100}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(errorOf([&] { readStick(m, n); }), errorInvalidArgument);
    EXPECT_EQ(errorOf([&] { readButton(m, n); }), errorInvalidArgument);
  }
}

TEST_F(InputTest, TheErrorsOfTheSticksSayWhatWasAskedFor) {
  auto messageOf = [](auto call) -> std::string {
    try {
      call();
    } catch (const ServiceError &e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(messageOf([&] { readButton(m, 0); }),
            "joystick buttons read before they were switched on");
  enableButtons(m);
  EXPECT_EQ(messageOf([&] { readStick(m, -1); }), "joystick axis -1 does not exist (0 to 3)");
  EXPECT_EQ(messageOf([&] { readButton(m, 4); }), "joystick button 4 does not exist (0 to 3)");
}

TEST_F(InputTest, KeysComeOutInTheOrderTypedHoweverTypingAndReadingInterleave) {
  // t: a key is typed (the next letter); r: a key is read.
  for (std::string pattern :
       {"tttrrr", "trtrtr", "ttrttrrtrr", "tttttrrrrttrrr", "ttttttttrrrrrrrrtr", "ttrrrtt"}) {
    SCOPED_TRACE(pattern);
    Machine fresh;
    char typed = 'a';
    char expected = 'a';
    for (char step : pattern) {
      if (step == 't') {
        fresh.keyboard.queue.emplace_back(1, typed++);
        continue;
      }
      std::string key = readKey(fresh);
      // Equal letters mean that each typed key has been read. In "ttrrrtt" the third read gets
      // here and must leave expected alone; two more keys follow, so typed ends at 'e', expected
      // at 'c', and 2 keys stay in the queue.
      if (expected == typed) {
        EXPECT_EQ(key, "") << "no key waits";
      } else {
        EXPECT_EQ(key, std::string(1, expected++));
      }
    }
    EXPECT_EQ(fresh.keyboard.queue.size(), static_cast<std::size_t>(typed - expected));
  }
}

TEST_F(InputTest, EventsAreRecordedAtTheTimeTheGameTookThemAndReplayTheSame) {
  auto host = std::make_unique<ScriptedHost>();
  // Taken before the move: m.host owns the object from then on, and the test still fills it
  // through this reference.
  ScriptedHost &scripted = *host;
  m.host = std::move(host);
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zq-record-" + std::to_string(getpid()) + ".txt");
  startRecording(m, file);
  // The values are kind, character, scan code, joystick (0 is A, 1 is B), the two counts and
  // whether the button is down.
  host::Event a{host::EventKind::key, 'q', 0, 0, 0, 0, false};
  host::Event left{host::EventKind::key, 0, 75, 0, 0, 0, false};
  host::Event stick{host::EventKind::stick, 0, 0, 1, 12, 34, false};
  host::Event press{host::EventKind::button, 0, 0, 1, 0, 0, true};
  scripted.pending = {a, left};
  readKey(m);
  runTo(1250);
  scripted.pending = {stick, press};
  // A single step from 1.25 to 3 ms. Events get the time the clock has reached when they are
  // taken, so both lines say 3.
  runTo(3000);
  // Lets go of the recorder before the file is read back, so that nothing it may still hold is
  // missing from text.
  m.recording.record.reset();

  std::ifstream in(file);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  std::vector<ReplayLine> lines = testing::replayLines(text);
  ASSERT_EQ(lines.size(), 4U) << text;
  EXPECT_EQ(formatReplayLine(lines[0]), "0.5 key q");
  EXPECT_EQ(formatReplayLine(lines[1]), "0.5 key left");
  EXPECT_EQ(formatReplayLine(lines[2]), "3 stick B 12 34");
  EXPECT_EQ(formatReplayLine(lines[3]), "3 button B down");

  auto again = std::make_unique<Game>();
  again->m.recording.replay = parseReplay(text);
  EXPECT_EQ(readKey(again->m), "q");
  EXPECT_EQ(readKey(again->m), std::string({'\0', 75}));
  again->m.sticks.buttonsEnabled = true;
  advanceClock(again->m, 3000);
  EXPECT_EQ(readStick(again->m, 0), 0);
  EXPECT_EQ(readStick(again->m, 3), 34);
  EXPECT_TRUE(readButton(again->m, 3));
}

TEST_F(InputTest, InputIsTakenOncePerClockTimeSoARecordedTimeIsOneMoment) {
  auto host = std::make_unique<ScriptedHost>();
  ScriptedHost &scripted = *host;
  m.host = std::move(host);
  auto log = std::make_unique<testing::StringLog>();
  testing::StringLog &recorded = *log;
  m.recording.record = std::move(log);
  runTo(1000);
  scripted.pending = {host::Event{host::EventKind::key, 'k'}};
  // Input was already taken at 1000 us, so a step of 0 does not ask the host again; k waits for
  // the step to 1500 us and is recorded at 1.5 ms.
  advanceClock(m, 0);
  EXPECT_TRUE(m.keyboard.queue.empty()) << "the clock has not moved";
  advanceClock(m, 500);
  ASSERT_EQ(m.keyboard.queue.size(), 1U);
  EXPECT_EQ(recorded.str(), "1.5 key k\n");
}

TEST_F(InputTest, ClosingTheWindowEndsTheRun) {
  auto host = std::make_unique<ScriptedHost>();
  host->pending = {host::Event{host::EventKind::quit}};
  m.host = std::move(host);
  EXPECT_THROW(readKey(m), QuitRequested);
}

TEST_F(InputTest, AScreenshotLineWritesThePicture) {
  std::string name = "zq-shot-" + std::to_string(getpid()) + ".png";
  std::filesystem::remove(name);
  replay("1 shot " + name + "\n");
  runTo(500);
  EXPECT_FALSE(std::filesystem::exists(name));
  runTo(1000);
  EXPECT_GT(std::filesystem::file_size(name), 0U);
  std::filesystem::remove(name);
}

}  // namespace
}  // namespace zq::services
