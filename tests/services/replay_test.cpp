#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "play/game.h"
#include "services/recording.h"

namespace zq::services {
namespace {

using host::EventKind;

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
    std::vector<ReplayLine> lines = parseReplay(c.line);
    ASSERT_EQ(lines.size(), 1U);
    expectEvent(lines[0], c.event);
  }
}

TEST(ReplayTest, TextTypesEachCharacterAsAKeyAtTheSameTime) {
  std::vector<ReplayLine> lines = parseReplay("250 text Jo, \"B\"  \n");
  const std::string typed = "Jo, \"B\"  ";
  ASSERT_EQ(lines.size(), typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    expectEvent(lines[i], {250000, EventKind::key, static_cast<unsigned char>(typed[i])});
  }
}

TEST(ReplayTest, CommentsBlankLinesAndScreenshotsAreHandled) {
  std::vector<ReplayLine> lines = parseReplay(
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
  const struct {
    std::string ms;
    std::int64_t us;
  } cases[] = {
      {"0", 0},      {"1.5", 1500},      {"0.001", 1},  {"0.0004", 0},
      {"0.0005", 1}, {"12.3456", 12346}, {"007", 7000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    std::vector<ReplayLine> lines = parseReplay(c.ms + " key a");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].us, c.us);
  }
}

TEST(ReplayTest, AWrittenLineReadsBackAsTheSameLine) {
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
    std::vector<ReplayLine> parsed = parseReplay(text);
    ASSERT_EQ(parsed.size(), 1U);
    EXPECT_EQ(formatReplayLine(parsed[0]), text);
  }
}

TEST(ReplayTest, AFaultyReplayFileIsNamedWithTheLine) {
  auto g = std::make_unique<Game>();
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zq-replay-" + std::to_string(getpid()) + ".txt");
  std::ofstream(file) << "# fine\n100 key a\n50 key b\n";
  try {
    loadReplay(g->m, file);
    ADD_FAILURE() << "accepted";
  } catch (const ReplayError& e) {
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(std::string(e.what()), file.string() + " line 3: the time goes backwards");
  }
  std::ofstream(file) << "100 key a\n150 key b\n";
  loadReplay(g->m, file);
  std::filesystem::remove(file);
  EXPECT_EQ(g->m.recording.replay.size(), 2U);
  EXPECT_EQ(replayEndUs(g->m), 150'000);
}

}  // namespace
}  // namespace zq::services
