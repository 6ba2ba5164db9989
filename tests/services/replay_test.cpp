/*
 * Checks the replay text format in both directions: lines are parsed into events and screenshots,
 * faulty ones are refused with their line number, and parsed lines are formatted back into text.
 * Good input is looked at through testing::replayLines or by calling take() on a Replay until it
 * is finished; faulty input is expected to throw ReplayError. Times are written in milliseconds
 * and kept in microseconds, which is why the expected values are a thousand times larger.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/replay_lines.h"
#include "play/game.h"
#include "services/recording.h"

namespace zq::services {
namespace {

using host::EventKind;

// The tables below fill the members by position, so their order counts: a key without a character
// is {us, key, 0, scan code}, and a button has to give all the values before down.
struct Expected {
  std::int64_t us;
  EventKind kind;
  int character = 0;
  int scanCode = 0;
  int stick = 0;
  int x = 0;
  int y = 0;
  bool down = false;
};

void expectEvent(const ReplayLine& line, const Expected& e) {
  EXPECT_FALSE(line.shot);
  EXPECT_EQ(line.us, e.us);
  EXPECT_EQ(line.event.kind, e.kind);
  EXPECT_EQ(line.event.character, e.character);
  EXPECT_EQ(line.event.scanCode, e.scanCode);
  EXPECT_EQ(line.event.stick, e.stick);
  // The counts and the button state are compared just for the kinds that carry them. The joystick
  // above is compared for every kind, so it has to be 0 for a key.
  if (e.kind == EventKind::stick) {
    EXPECT_EQ(line.event.x, e.x);
    EXPECT_EQ(line.event.y, e.y);
  }
  if (e.kind == EventKind::button) {
    EXPECT_EQ(line.event.down, e.down);
  }
}

TEST(ReplayTest, EveryKindOfEventIsRead) {
  struct Case {
    std::string line;
    Expected event;
  };
  // A keypad digit gives the plain digit without a scan code. 9.0625 ms is 9062.5 us and rounds up
  // to 9063. The last line shows that blanks and tabs around the words and a CR at the end are
  // skipped.
  const Case cases[] = {
      {"0 key a", {0, EventKind::key, 'a'}},
      {"1 key A", {1000, EventKind::key, 'A'}},
      {"2 key #", {2000, EventKind::key, '#'}},
      {"3 key space", {3000, EventKind::key, ' '}},
      {"4 key escape", {4000, EventKind::key, 27}},
      {"5 key enter", {5000, EventKind::key, 13}},
      {"6 key backspace", {6000, EventKind::key, 8}},
      {"7 key up", {7000, EventKind::key, 0, 72}},
      {"7 key down", {7000, EventKind::key, 0, 80}},
      {"7 key left", {7000, EventKind::key, 0, 75}},
      {"7 key right", {7000, EventKind::key, 0, 77}},
      {"7 key home", {7000, EventKind::key, 0, 71}},
      {"7 key end", {7000, EventKind::key, 0, 79}},
      {"7 key pgup", {7000, EventKind::key, 0, 73}},
      {"7 key pgdn", {7000, EventKind::key, 0, 81}},
      {"7 key ins", {7000, EventKind::key, 0, 82}},
      {"7 key del", {7000, EventKind::key, 0, 83}},
      {"7 key f1", {7000, EventKind::key, 0, 59}},
      {"7 key f10", {7000, EventKind::key, 0, 68}},
      {"8 key kp7", {8000, EventKind::key, '7'}},
      {"8 key kp0", {8000, EventKind::key, '0'}},
      {"9.5 stick A 0 255", {9500, EventKind::stick, 0, 0, 0, 0, 255}},
      {"9.0625 stick B 50 51", {9063, EventKind::stick, 0, 0, 1, 50, 51}},
      {"10 button A down", {10000, EventKind::button, 0, 0, 0, 0, 0, true}},
      {"10 button B up", {10000, EventKind::button, 0, 0, 1, 0, 0, false}},
      {"11 attach B", {11000, EventKind::attach, 0, 0, 1}},
      {"12 detach A", {12000, EventKind::detach, 0, 0, 0}},
      {"  13\tkey\tz  \r", {13000, EventKind::key, 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<ReplayLine> lines = testing::replayLines(c.line);
    ASSERT_EQ(lines.size(), 1U);
    expectEvent(lines[0], c.event);
  }
}

TEST(ReplayTest, TextTypesEachCharacterAsAKeyAtTheSameTime) {
  // The blank after "text" only separates, but the two at the end of the line are typed like the
  // rest, so 9 keys come out. Trailing blanks are not dropped here as they are after a key line.
  std::vector<ReplayLine> lines = testing::replayLines("250 text Jo, \"B\"  \n");
  const std::string typed = "Jo, \"B\"  ";
  ASSERT_EQ(lines.size(), typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    expectEvent(lines[i], {250000, EventKind::key, static_cast<unsigned char>(typed[i])});
  }
}

TEST(ReplayTest, CommentsBlankLinesAndScreenshotsAreHandled) {
  // Seven lines give three entries. A CR before the line feed and a last line without one are
  // accepted, two lines may share a time, and the screenshot keeps its place between the keys.
  std::vector<ReplayLine> lines = testing::replayLines(
      "# a hand-written replay\r\n"
      "\n"
      "   \t\n"
      "   # indented comment\n"
      "100 key x\n"
      "100 shot shots/menu-1.png\n"
      "150 key y");
  ASSERT_EQ(lines.size(), 3U);
  expectEvent(lines[0], {100000, EventKind::key, 'x'});
  EXPECT_TRUE(lines[1].shot);
  EXPECT_EQ(lines[1].us, 100000);
  EXPECT_EQ(lines[1].shotFile, "shots/menu-1.png");
  expectEvent(lines[2], {150000, EventKind::key, 'y'});
}

TEST(ReplayTest, MalformedLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"key a", 1, "the time \"key\" is not a number of milliseconds"},
      {"# c\n\n-5 key a", 3, "the time \"-5\" is not a number of milliseconds"},
      {"1. key a", 1, "the time \"1.\" is not a number of milliseconds"},
      {"1.2.3 key a", 1, "the time \"1.2.3\" is not a number of milliseconds"},
      {"99999999999999999999 key a", 1, "the time \"99999999999999999999\" is too large"},
      {"2 key a\n1 key b", 2, "the time goes backwards"},
      {"5", 1, "missing event"},
      {"5 jump", 1, "unknown event \"jump\""},
      {"5 key", 1, "missing key name"},
      {"5 key ab", 1, "unknown key \"ab\""},
      {"5 key kp10", 1, "unknown key \"kp10\""},
      {"5 key a b", 1, "unexpected \"b\" at the end of the line"},
      {"5 text", 1, "missing the characters to type"},
      {"5 text caf\xc3\xa9", 1, "text holds a character that is not a printable key"},
      {"5 stick C 1 2", 1, "the joystick \"C\" is not A or B"},
      {"5 stick A 1", 1, "missing joystick count (0 to 255)"},
      {"5 stick A 1 256", 1, "the joystick count \"256\" is not a number from 0 to 255"},
      {"5 stick A -1 2", 1, "the joystick count \"-1\" is not a number from 0 to 255"},
      {"5 stick A 1x 2", 1, "the joystick count \"1x\" is not a number from 0 to 255"},
      {"5 button A held", 1, "the button state \"held\" is not down or up"},
      {"5 attach", 1, "missing joystick (A or B)"},
      {"5 detach A B", 1, "unexpected \"B\" at the end of the line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseReplay(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ReplayError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ReplayTest, ScreenshotsGoOnlyToPlainRelativePngFiles) {
  // The name may contain folders but no way out of the current one: a leading slash, "~", empty
  // parts, "." or ".." parts and backslashes are refused. It has to end in a lower-case ".png"
  // with something before it.
  const struct {
    std::string file;
    bool accepted;
  } cases[] = {
      {"a.png", true},         {"shots/end-2_b.png", true},  {"a.PNG", false},
      {".png", false},         {"a.png.txt", false},         {"/tmp/a.png", false},
      {"../a.png", false},     {"shots/../../a.png", false}, {"./a.png", false},
      {"shots//a.png", false}, {"a\\b.png", false},          {"~/a.png", false},
      {"a b.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    bool accepted = true;
    try {
      parseReplay("1 shot " + c.file);
    } catch (const ReplayError&) {
      accepted = false;
    }
    EXPECT_EQ(accepted, c.accepted);
  }
}

TEST(ReplayTest, TimesKeepMicroseconds) {
  // Times round to the nearest microsecond, a half upwards: 0.0004 ms is 0.4 us and gives 0,
  // 0.0005 ms gives 1, and 12.3456 ms is 12345.6 us and gives 12346.
  const struct {
    std::string ms;
    std::int64_t us;
  } cases[] = {
      {"0", 0},      {"1.5", 1500},      {"0.001", 1},  {"0.0004", 0},
      {"0.0005", 1}, {"12.3456", 12346}, {"007", 7000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    std::vector<ReplayLine> lines = testing::replayLines(c.ms + " key a");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].us, c.us);
  }
}

TEST(ReplayTest, AWrittenLineReadsBackAsTheSameLine) {
  // The texts are in the form formatReplayLine writes. "key kp7" would not pass, since it is kept
  // as a plain 7, nor would a text line, which becomes one key line for each character.
  const char* lines[] = {
      "0 key a",           "1.5 key space",
      "2 key escape",      "3 key enter",
      "4 key backspace",   "5 key up",
      "6 key f10",         "7 key del",
      "8 key ~",           "9.001 stick A 0 255",
      "10 stick B 128 50", "11 button A down",
      "12 button B up",    "13 attach A",
      "14 detach B",       "15 shot out.png",
  };
  for (const char* text : lines) {
    SCOPED_TRACE(text);
    std::vector<ReplayLine> parsed = testing::replayLines(text);
    ASSERT_EQ(parsed.size(), 1U);
    EXPECT_EQ(formatReplayLine(parsed[0]), text);
  }
}

// Lines of every kind, typed text far longer than a block of the packed
// store and screenshots among them, taken back in order and unchanged; and
// lines added while the replay plays join its end.
TEST(ReplayTest, ALongReplayIsTakenBackLineByLine) {
  std::string text;
  std::vector<std::string> expected;
  const std::string typed(100'000, 'Q');
  for (int i = 0; i < 60'000; ++i) {
    // The whole milliseconds rise by 2 or 3 a step and the tenths fall by 0.9 at most, so time
    // never goes backwards: i = 9 gives 21.9 and i = 10 gives 23. The next line leaves out ".0"
    // because formatReplayLine does not write it.
    const std::string ms = std::to_string(i * 7 / 3) + "." + std::to_string(i % 10);
    const std::string time = i % 10 == 0 ? std::to_string(i * 7 / 3) : ms;
    std::vector<std::string> lines;
    switch (i % 7) {
      case 0:
        lines = {"key " + std::string(1, static_cast<char>('a' + i % 26))};
        break;
      case 1:
        lines = {"key f" + std::to_string(1 + i % 10)};
        break;
      case 2:
        lines = {"stick " + std::string(i % 2 == 0 ? "A " : "B ") + std::to_string(i % 256) + " " +
                 std::to_string(255 - i % 256)};
        break;
      case 3:
        lines = {"button B " + std::string(i % 2 == 0 ? "down" : "up")};
        break;
      case 4:
        lines = {i % 2 == 0 ? "attach A" : "detach B"};
        break;
      case 5:
        lines = {"shot shots/moment-" + std::to_string(i) + ".png"};
        break;
      default:
        lines = {"key space"};
        break;
    }
    // True for i = 19,999, 39,999 and 59,999, so three text lines put 300,000 keys among the
    // 60,000 other lines. Each typed character is expected back as a key line of its own at the
    // same time.
    if (i % 20'000 == 19'999) {
      text += time + " text " + typed + "\n";
      for (std::size_t k = 0; k < typed.size(); ++k) expected.push_back(time + " key Q");
    }
    for (const std::string& line : lines) {
      text += time + " " + line + "\n";
      expected.push_back(time + " " + line);
    }
  }
  Replay replay = parseReplay(text);
  // 59,999 * 7 / 3 is 139,997 in whole numbers, so the last line is due at 139,997,900 us.
  EXPECT_EQ(replay.lastUs(), (59'999 * 7 / 3) * 1000 + 9 * 100);
  std::size_t taken = 0;
  // Worked out before the late lines join: 180,000 of 360,000.
  const std::size_t middle = expected.size() / 2;
  // The second condition stops the loop if the replay never reports its end. expected grows by
  // three on the way, so its size has to be read anew on each pass.
  while (!replay.finished() && taken < expected.size()) {
    const std::string line = formatReplayLine(replay.take());
    ASSERT_EQ(line, expected[taken]) << "line " << taken;
    if (++taken == middle) {
      // Added in the middle of the play, after the last line.
      Replay more = parseReplay("200000 key z\n200000 text ab\n");
      while (!more.finished()) replay.add(more.take());
      // 200,000 ms lies after the last time of the replay, so the added lines keep the order of
      // time. The text line counts as two keys.
      for (const char* late : {"200000 key z", "200000 key a", "200000 key b"}) {
        expected.emplace_back(late);
      }
    }
  }
  EXPECT_EQ(taken, expected.size());
  EXPECT_TRUE(replay.finished());
  EXPECT_FALSE(replay.due(std::numeric_limits<std::int64_t>::max() - 1));
}

// A line may be as long as the bound, its line feed not counted (a CR
// before it is); one byte more is refused with the line's number.
TEST(ReplayTest, ALineLongerThanTheBoundIsRefused) {
  const std::string head = "1 text ";
  // Together with head this fills the line to exactly longestReplayLine bytes, so what end adds
  // before its line feed decides whether the line is refused.
  const std::string fits(longestReplayLine - head.size(), 'x');
  const struct {
    const char* end;
    bool refused;
  } cases[] = {{"\n2 key b\n", false}, {"", false}, {"\r\n", true}, {"x\n2 key b\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.end)));
    try {
      Replay replay = parseReplay("0 key a\n\n" + head + fits + c.end);
      EXPECT_FALSE(c.refused) << "accepted";
      std::size_t keys = 0;
      for (; !replay.finished(); ++keys) replay.take();
      // One key from the first line, one for each x, and one for "key b" where a further line
      // follows.
      EXPECT_EQ(keys, 1 + fits.size() + (c.end[0] == '\0' ? 0 : 1));
    } catch (const ReplayError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      EXPECT_EQ(e.line(), 3);
      EXPECT_EQ(std::string(e.what()),
                "the line is longer than " + std::to_string(longestReplayLine) + " bytes");
    }
  }
}

TEST(ReplayTest, AFaultyReplayFileIsNamedWithTheLine) {
  auto g = std::make_unique<Game>();
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zq-replay-" + std::to_string(getpid()) + ".txt");
  // The unnamed stream closes at the end of the statement, so the whole text is in the file before
  // loadReplay opens it.
  std::ofstream(file) << "# fine\n100 key a\n50 key b\n";
  try {
    loadReplay(g->m, file);
    ADD_FAILURE() << "accepted";
  } catch (const ReplayError& e) {
    EXPECT_EQ(e.line(), 3);
    // loadReplay puts the file and the line number in front of the message, which parseReplay
    // leaves bare; line() still gives the number by itself.
    EXPECT_EQ(std::string(e.what()), file.string() + " line 3: the time goes backwards");
  }
  std::ofstream(file) << "100 key a\n150 key b\n";
  loadReplay(g->m, file);
  std::filesystem::remove(file);
  EXPECT_EQ(replayEndUs(g->m), 150'000);
  EXPECT_EQ(formatReplayLine(g->m.recording.replay.take()), "100 key a");
  EXPECT_EQ(formatReplayLine(g->m.recording.replay.take()), "150 key b");
  EXPECT_TRUE(g->m.recording.replay.finished());
}

}  // namespace
}  // namespace zq::services
