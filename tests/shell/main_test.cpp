// The program as a player or a script meets it: arguments, exit statuses,
// messages, and the files it leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "services/png.h"

namespace zq::testing {
namespace {

namespace fs = std::filesystem;

// Lists the bare names directly inside `folder`, subfolders included but not entered, in whatever
// order the system gives them. Callers here ask only whether the list is empty, or for one name to
// show.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// As in an SSH session or on a console: no display, and nothing set but the
// path and the home folder, whatever the tests' own environment holds (a
// video driver named there would be the player's choice of one). The
// timeout only keeps a game that plays on unseen from hanging the tests.
const char* const withoutDisplay = "timeout 60 env -i PATH=\"$PATH\" HOME=\"$HOME\"";

TEST(Program, WithoutADisplayItSaysSoAndWhyAndTouchesNoFile) {
  TempFolder folder;
  // Without `--headless` the game has to open a window, which cannot succeed here. The third
  // argument goes to the shell with the command, so it can hold variables as well as a wrapper
  // such as `timeout`.
  const ProgramRun run = runGame(folder.path(), "", withoutDisplay);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Color Graphics card not available\n");
  // The system's libraries may have their say before it.
  const std::string why = "zq: the window could not be opened: ";
  const std::size_t at = run.err.find(why);
  // An assertion that stops the test, since `at` is added to below: with `npos` the sum would wrap
  // round and the search would begin at a meaningless place.
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_NE(run.err.find_first_not_of(" \n", at + why.size()), std::string::npos)
      << "a reason is given: " << run.err;
  // The text after `<<` is evaluated only when the expectation fails, so `front()` is not called
  // on an empty list.
  EXPECT_TRUE(filesIn(folder.path()).empty()) << "left " << filesIn(folder.path()).front();

  // A score file that is there stays exactly as it was.
  writeText(folder / "ZQ.SCO", "damaged");
  // Taken after the test's own write. Comparing times as well as contents also catches a run that
  // writes the same bytes back.
  const auto before = fs::last_write_time(folder / "ZQ.SCO");
  EXPECT_EQ(runGame(folder.path(), "", withoutDisplay).status, 1);
  EXPECT_EQ(readText(folder / "ZQ.SCO"), "damaged");
  EXPECT_EQ(fs::last_write_time(folder / "ZQ.SCO"), before);
}

TEST(Program, FaultyArgumentsAreNamedWithTheUsageAndEndWithStatus2) {
  struct Case {
    std::string arguments;
    // Text that the first line of the error output must contain.
    std::string named;
  };
  // An unknown option, a stray word, a value out of range, a value that is no number, an option
  // without its value, and `--headless` with nothing to say when the run ends.
  const std::vector<Case> cases = {
      {"--bogus", "--bogus"},           {"extra", "extra"},
      {"--scale 0", "--scale"},         {"--until soon --headless", "--until"},
      {"--screenshot", "--screenshot"}, {"--headless", "--headless"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const ProgramRun run = runGame(folder.path(), c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    // `rfind` with position 0 can match only at the very start, so this means "begins with". The
    // other tests use it the same way.
    EXPECT_EQ(run.err.rfind("zq: ", 0), 0U) << c.arguments << ": " << run.err;
    // Only the first line is searched, because the usage printed after it lists options too and
    // could supply the name by itself.
    EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.named), std::string::npos)
        << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find("usage: zq"), std::string::npos) << c.arguments;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
    EXPECT_FALSE(fs::exists(folder / "ZQ.SCO")) << c.arguments;
  }
}

// Usage that was asked for goes to standard output with status 0, whereas after a faulty argument
// it goes to the error output with status 2. Neither request leaves a score file.
TEST(Program, HelpAndVersionPrintAndEnd) {
  TempFolder folder;
  const ProgramRun help = runGame(folder.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: zq", 0), 0U);
  EXPECT_NE(help.out.find("--sound-log"), std::string::npos);
  const ProgramRun version = runGame(folder.path(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zq ") + ZQ_VERSION + "\n");
  EXPECT_FALSE(fs::exists(folder / "ZQ.SCO"));
}

TEST(Program, AHeadlessRunEndsAtItsTimeWithTheScreenshotAndTheScoreFile) {
  TempFolder folder;
  const ProgramRun run = runGame(folder.path(), "--headless --until 1000 --screenshot end.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const services::RgbImage shot = services::readPng(folder / "end.png");
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 200);
  // Only the length is checked. It is the same 36 bytes that the folder options test expects of a
  // table made in a new folder.
  EXPECT_EQ(readText(folder / "ZQ.SCO").size(), 36U);
}

TEST(Program, AHeadlessReplayEndsAtItsLastLineAndTakesIt) {
  TempFolder folder;
  writeText(folder / "in.txt", "500 key x\n1500 shot last.png\n");
  // There is no `--until`, so the replay alone must end the run. If it did not, `timeout` would
  // kill the game and return a status other than 0.
  const ProgramRun run =
      runGame(folder.path(), "--headless --replay in.txt --screenshot end.png", "timeout 60");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(folder / "last.png"));
  // The run ended at the shot: both pictures are of the same moment.
  EXPECT_EQ(services::readPng(folder / "last.png").rgb, services::readPng(folder / "end.png").rgb);
}

// A replay that cannot be used counts as a faulty argument: status 2, not 1. The first two lines
// are good, so the number in the message must come from the third, counting from 1. No score file
// appears, even though the fault is not on the first line.
TEST(Program, AFaultyReplayIsRefusedWithItsLineNumber) {
  TempFolder folder;
  writeText(folder / "in.txt", "100 key a\n200 key b\n300 wobble\n");
  const ProgramRun run = runGame(folder.path(), "--headless --replay in.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder / "ZQ.SCO"));

  const ProgramRun missing = runGame(folder.path(), "--headless --replay nothing.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos) << missing.err;
}

TEST(Program, AServiceFailureIsReportedWithItsNumberAndEndsWithStatus1) {
  TempFolder folder;
  // A score file cut short after the first name: reading its score fails.
  writeText(folder / "ZQ.SCO", "ANN\r\n");
  const ProgramRun run = runGame(folder.path(), "--headless --until 3000 --screenshot end.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("zq: error 62: ", 0), 0U) << run.err;
  // The failed run neither repairs nor replaces the file, and it ends without taking the
  // screenshot asked for.
  EXPECT_EQ(readText(folder / "ZQ.SCO"), "ANN\r\n");
  EXPECT_FALSE(fs::exists(folder / "end.png"));
}

TEST(Program, AHugeDamagedScoreFileGivesAShortMessageAndStaysAsItIs) {
  TempFolder folder;
  // The first line holds 10,000,000 characters against a limit of 255. What follows it is an
  // ordinary line end, a zero score and a closing byte, so the length of that line is what gets
  // reported.
  const std::string huge = std::string(10'000'000, '\x01') + "\r\n 0 \r\n\x1a";
  writeText(folder / "ZQ.SCO", huge);
  const ProgramRun run = runGame(folder.path(), "--headless --until 3000", "timeout 60");
  EXPECT_EQ(run.status, 1);
  // The whole error output is compared, which proves that none of the long line is echoed.
  EXPECT_EQ(run.err, "zq: error 5: \"ZQ.SCO\" line 1: the line is longer than 255 characters\n");
  EXPECT_EQ(readText(folder / "ZQ.SCO"), huge);
}

// The table's folder: the current one from a terminal, the one named, or
// the player's own, made when missing; other files named stay where they are.
TEST(Program, TheFolderOptionsChooseWhereTheTableLives) {
  struct Case {
    std::string arguments;
    std::string environment;
    std::string table;  // relative to the run's folder
  };
  // `$PWD` is left for the shell to expand, so it names the case's own temporary folder. Both
  // spellings of `--folder` are covered, and `deep/er` needs two folders made. With
  // `--user-folder` the table goes into a `zq` folder below the data folder.
  const std::vector<Case> cases = {
      {"", "", "ZQ.SCO"},
      {"--folder scores", "", "scores/ZQ.SCO"},
      {"--folder=deep/er", "", "deep/er/ZQ.SCO"},
      {"--user-folder", "XDG_DATA_HOME=\"$PWD/data\"", "data/zq/ZQ.SCO"},
      {"--user-folder", "env -u XDG_DATA_HOME HOME=\"$PWD\"", ".local/share/zq/ZQ.SCO"},
      // XDG_DATA_HOME must be absolute to count.
      {"--user-folder", "XDG_DATA_HOME=data HOME=\"$PWD\"", ".local/share/zq/ZQ.SCO"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const ProgramRun run = runGame(
        folder.path(), "--headless --until 100 --screenshot end.png " + c.arguments, c.environment);
    EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(readText(folder / c.table).size(), 36U) << c.arguments << " " << c.environment;
    // True on both sides only for the case without options. In the others this shows that no
    // second table is left in the current folder.
    EXPECT_EQ(fs::exists(folder / "ZQ.SCO"), c.table == "ZQ.SCO") << c.arguments;
    EXPECT_TRUE(fs::exists(folder / "end.png")) << c.arguments;
  }
}

TEST(Program, AFolderThatCannotHoldTheTableIsAnErrorNamingIt) {
  struct Case {
    std::string arguments;
    std::string environment;
    std::string message;
  };
  // Not const, because one more case is added below when the user's rights allow it.
  std::vector<Case> cases = {
      {"--folder plain", "", "the folder \"plain\" is not a folder"},
      {"--folder plain/sub", "", "the folder \"plain/sub\" could not be made"},
      {"--user-folder", "XDG_DATA_HOME=\"$PWD/plain\"", "/plain/zq\" could not be made"},
      {"--user-folder", "env -u XDG_DATA_HOME -u HOME", "neither XDG_DATA_HOME nor HOME"},
  };
  // Permissions hold back everybody but the superuser.
  if (geteuid() != 0) {
    cases.push_back({"--folder locked", "", "the folder \"locked\" cannot be written"});
  }
  for (const Case& c : cases) {
    TempFolder folder;
    // Each case gets both the plain file and the locked folder, whichever of them its arguments
    // name.
    writeText(folder / "plain", "a file");
    fs::create_directory(folder / "locked");
    // Reading and entering stay allowed but writing does not, so the folder can be found and
    // opened while no file can be created in it.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramRun run =
        runGame(folder.path(), "--headless --until 100 " + c.arguments, c.environment);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.err.rfind("zq: error 75: ", 0), 0U) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_FALSE(fs::exists(folder / "ZQ.SCO")) << c.arguments;
    // Write permission is given back before `folder` goes out of scope, since files inside a
    // folder cannot be deleted without it.
    fs::permissions(folder / "locked", fs::perms::owner_all);
  }

  // A faulty table says in which folder it is.
  TempFolder folder;
  fs::create_directory(folder / "sub");
  writeText(folder / "sub/ZQ.SCO", "ANN\r\n");
  const ProgramRun run = runGame(folder.path(), "--headless --until 100 --folder sub");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("zq: error 62: \"ZQ.SCO\" in \"sub\" line 2", 0), 0U) << run.err;
}

// Folders missing on the way to a screenshot are not made, unlike those given to `--folder`, so
// the run ends with status 1 and names the path.
TEST(Program, AScreenshotThatCannotBeWrittenFailsTheRun) {
  TempFolder folder;
  const ProgramRun run =
      runGame(folder.path(), "--headless --until 100 --screenshot no/such/folder/end.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no/such/folder/end.png"), std::string::npos) << run.err;
}

TEST(Program, AFileThatCannotBeWrittenOrReadEndsTheRunNamingIt) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // /dev/full takes no byte, as a full disk.
  const Case cases[] = {
      {"--headless --until 3000 --sound-log /dev/full", 1,
       "zq: the sound log /dev/full could not be written (No space left on device)\n"},
      {"--headless --until 3000 --record /dev/full", 1,
       "zq: the recording /dev/full could not be written (No space left on device)\n"},
      {"--headless --until 100 --screenshot /dev/full", 1,
       "zq: cannot write the screenshot /dev/full (it is not a regular file)\n"},
      {"--headless --replay folder", 2,
       "zq: cannot read the replay file folder (it is a folder)\n"},
  };
  for (const Case& c : cases) {
    // Adds the arguments to each failure message in this round of the loop, which is why the
    // expectations below don't print them.
    SCOPED_TRACE(c.arguments);
    TempFolder folder;
    fs::create_directory(folder / "folder");
    const ProgramRun run = runGame(folder.path(), c.arguments, "timeout 60");
    // Failing to write a result gives status 1, while a replay that cannot be read gives 2, as
    // other faulty arguments do.
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.message);
    // The device must still be a device: a run that deleted it or put a regular file in its place
    // would fail here.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

TEST(Program, AReplaysShotThroughALinkedFolderEndsTheRunAndWritesNothingThere) {
  TempFolder folder;
  TempFolder elsewhere;
  // `d` looks like a subfolder of the run's folder but leads to `elsewhere`, so a shot that
  // followed the link would leave its file there.
  fs::create_symlink(elsewhere.path(), folder / "d");
  writeText(folder / "in.txt", "500 shot d/x.png\n");
  const ProgramRun run = runGame(folder.path(), "--headless --replay in.txt", "timeout 60");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("d/x.png (a folder on the way is a link"), std::string::npos) << run.err;
  EXPECT_TRUE(filesIn(elsewhere.path()).empty());
}

}  // namespace
}  // namespace zq::testing
