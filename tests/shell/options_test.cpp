/*
 * Feeds argument lists straight to the command-line parser, with no game started, and checks the
 * fields it fills in and the OptionError it throws. The first tests fix the defaults and accepted
 * forms, the next the refusals. The last two hold the usage text to the parser, one of them by
 * reading each range out of the text and trying its edges.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zq::shell {
namespace {

// The views do not own their text, so the caller's strings must outlive the call, as the literals
// and the local `arg` below do.
Options parse(std::initializer_list<std::string_view> args) {
  std::vector<std::string_view> v(args);
  return parseOptions(v);
}

TEST(Options, NoArgumentsRunTheGameInAWindowThatFitsTheDesktop) {
  Options o = parse({});
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.window.fullscreen);
  EXPECT_FALSE(o.window.squarePixels);
  // 0 cannot be asked for, since `--scale 0` is refused below, so it can stand for no scale given.
  EXPECT_EQ(o.window.scale, 0);
  EXPECT_FALSE(o.untilMs);
  EXPECT_FALSE(o.screenshot);
  EXPECT_FALSE(o.replay);
}

TEST(Options, EveryOptionIsTakenInBothValueForms) {
  // A value left unconsumed would show: a stray `3000` would be refused as `play` is below.
  Options o = parse({"--headless", "--until", "3000", "--screenshot=out.png", "--scale", "3",
                     "--square-pixels", "--fullscreen", "--record", "r.txt", "--replay=in.txt",
                     "--sound-log", "s.log"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.untilMs, 3000);
  EXPECT_EQ(o.screenshot, std::filesystem::path("out.png"));
  EXPECT_EQ(o.window.scale, 3);
  EXPECT_TRUE(o.window.squarePixels);
  EXPECT_TRUE(o.window.fullscreen);
  EXPECT_EQ(o.record, std::filesystem::path("r.txt"));
  EXPECT_EQ(o.replay, std::filesystem::path("in.txt"));
  EXPECT_EQ(o.soundLog, std::filesystem::path("s.log"));

  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  // A limit of 0 still counts as given. Taken for absent, it would leave `--headless` on its own,
  // which is refused.
  EXPECT_EQ(parse({"--until=0", "--headless"}).untilMs, 0);
  EXPECT_EQ(parse({"--headless", "--replay", "x"}).replay, std::filesystem::path("x"));
  EXPECT_EQ(parse({"--folder", "scores"}).folder, std::filesystem::path("scores"));
  EXPECT_EQ(parse({"--folder=/tmp/z"}).folder, std::filesystem::path("/tmp/z"));
  EXPECT_TRUE(parse({"--user-folder"}).userFolder);
  EXPECT_EQ(parse({}).window.volume, 50);
  EXPECT_EQ(parse({"--volume", "0"}).window.volume, 0);
  EXPECT_EQ(parse({"--volume=100"}).window.volume, 100);
  EXPECT_TRUE(parse({}).window.pauseWhenAway);
  EXPECT_FALSE(parse({"--no-pause"}).window.pauseWhenAway);
  EXPECT_FALSE(parse({}).folder);
  EXPECT_FALSE(parse({}).userFolder);
}

TEST(Options, FaultyArgumentsAreRefusedWithTheirName) {
  struct Case {
    std::vector<std::string_view> args;
    // Text the error message must contain; the rest of its wording is free.
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "--bogus"},
      {{"play"}, "play"},
      {{"--scale"}, "--scale"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", "2x"}, "--scale"},
      {{"--scale="}, "--scale"},
      {{"--until", "-5"}, "--until"},
      {{"--until", "ten"}, "--until"},
      {{"--until"}, "--until"},
      {{"--screenshot"}, "--screenshot"},
      {{"--screenshot="}, "--screenshot"},
      {{"--replay"}, "--replay"},
      {{"--fullscreen=yes"}, "--fullscreen"},
      {{"--headless"}, "--headless"},
      {{"--headless", "--screenshot", "a.png"}, "--headless"},
      {{"--folder"}, "--folder"},
      {{"--folder="}, "--folder"},
      {{"--user-folder=x"}, "--user-folder"},
      {{"--volume"}, "--volume"},
      {{"--volume", "101"}, "--volume"},
      {{"--volume", "-1"}, "--volume"},
      {{"--volume", "loud"}, "--volume"},
      {{"--no-pause=1"}, "--no-pause"},
      {{"--folder", "a", "--user-folder"}, "--user-folder"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto a : c.args) joined += std::string(a) + " ";
    try {
      parseOptions(c.args);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << joined;
    } catch (const OptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
          << joined << "-> " << e.what();
    }
  }
}

TEST(Options, UsageNamesEveryOption) {
  const std::string text = usage();
  for (const char* name :
       {"--fullscreen", "--scale", "--square-pixels", "--headless", "--until", "--screenshot",
        "--record", "--replay", "--sound-log", "--folder", "--user-folder", "--volume",
        "--no-pause", "--version", "-h, --help", "Exit status"}) {
    // `--user-folder` cannot stand in for a missing `--folder`, as it has a single hyphen before
    // `folder`.
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
}

// The range the usage gives for a number is the one the option takes.
TEST(Options, UsageGivesTheRangeEachNumberIsTakenIn) {
  const std::string text = usage();
  for (const std::string option : {"--scale", "--volume"}) {
    // The spaces and the `N` pick the option's own row rather than a mention elsewhere.
    const auto line = text.find("  " + option + " N ");
    ASSERT_NE(line, std::string::npos) << option;
    const std::string rest = text.substr(line, text.find('\n', line) - line);
    const auto to = rest.find(" to ");
    ASSERT_NE(to, std::string::npos) << rest;
    // In `0 to 100`, `to` is the space after the 0; the search back from there finds the space
    // before the number, and one further on it starts.
    const auto from = rest.find_last_of(' ', to - 1) + 1;
    const int low = std::stoi(rest.substr(from, to - from));
    // Skips the four characters of ` to `; stoi stops at the first non-digit, so words after the
    // number do no harm.
    const int high = std::stoi(rest.substr(to + 4));
    // For 0 to 100 this tries 0 and 100, which must be taken, then -1 and 101, which must be
    // refused.
    for (const auto& [value, taken] : {std::pair{low, true}, std::pair{high, true},
                                       std::pair{low - 1, false}, std::pair{high + 1, false}}) {
      const std::string arg = option + "=" + std::to_string(value);
      bool accepted = true;
      try {
        parse({arg});
      } catch (const OptionError&) {
        accepted = false;
      }
      EXPECT_EQ(accepted, taken) << rest << ": " << arg;
    }
  }
}

}  // namespace
}  // namespace zq::shell
