// The built game with its standard streams closed, with inputs of any size
// and with too little memory to start: each case a real process and real
// files.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "services/recording.h"

namespace zq::testing {
namespace {

namespace fs = std::filesystem;

bool emptyFolder(const fs::path& folder) {
  return fs::directory_iterator(folder) == fs::end(fs::directory_iterator());
}

// Runs a shell command in `folder`; its exit status, or -1.
int runShell(const fs::path& folder, const std::string& command) {
  const std::string line = "cd '" + folder.string() + "' && " + command;
  const int raw = std::system(line.c_str());
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string game() { return "'" + std::string(ZQ_BINARY) + "'"; }

// The peak resident memory (MB) of the game run with `arguments` in `folder`.
double peakMegabytes(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(ZQ_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZQ_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// Started with standard input, output or error closed, the game's own
// files never take their numbers: messages meant for the terminal stay out
// of the recording and the sound log, which read as in an ordinary run.
TEST(Streams, ClosedStandardStreamsAreNeverTheGamesFiles) {
  const std::string arguments =
      " --headless --until 3000 --record rec.txt --sound-log sound.txt --screenshot "
      "no/such/end.png";
  TempFolder reference;
  ASSERT_EQ(runShell(reference.path(), game() + arguments + " </dev/null >/dev/null 2>&1"), 1);
  for (const char* closed : {"0<&-", "1>&-", "2>&-", "0<&- 1>&- 2>&-"}) {
    SCOPED_TRACE(closed);
    TempFolder folder;
    EXPECT_EQ(runShell(folder.path(), game() + arguments + " " + closed), 1);
    EXPECT_EQ(readText(folder / "rec.txt"), readText(reference / "rec.txt"));
    EXPECT_EQ(readText(folder / "sound.txt"), readText(reference / "sound.txt"));
    EXPECT_NO_THROW(services::parseReplay(readText(folder / "rec.txt")));
  }
}

// A replay line longer than the bound is refused at once, read no further,
// whether the rest is a file's next lines or an input that never ends.
TEST(Streams, AnOverLongReplayLineIsRefusedWithoutReadingTheRest) {
  TempFolder folder;
  {
    std::ofstream out(folder / "long.txt", std::ios::binary);
    out << "# a hand-made replay\n100 key a\n" << std::string(services::longestReplayLine + 1, '7');
    out << "\nwobble\n";
  }
  const std::string bound = std::to_string(services::longestReplayLine);
  const struct {
    std::string replay;
    std::string message;
  } cases[] = {
      {"/dev/zero", "zq: /dev/zero line 1: the line is longer than " + bound + " bytes\n"},
      {"long.txt", "zq: long.txt line 3: the line is longer than " + bound + " bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replay);
    const ProgramRun run = runGame(folder.path(), "--headless --replay " + c.replay, "timeout 60");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(fs::exists(folder / "ZQ.SCO"));
  }
}

// A replay plays in memory that hardly grows with it: a million lines, or
// one line typing 10 MB, add a few megabytes to the game alone for as long.
TEST(Streams, ALongReplayTakesLittleMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer keeps freed memory and its own";
#endif
  TempFolder folder;
  constexpr int lines = 1'000'000;
  {
    std::ofstream out(folder / "sticks.txt", std::ios::binary);
    for (int i = 1; i <= lines; ++i) out << i << " stick A " << i % 256 << " 50\n";
    std::ofstream(folder / "text.txt", std::ios::binary)
        << "1000 text " << std::string(10'000'000, 'A') << "\n";
  }
  const double alone =
      peakMegabytes(folder.path(), {"--headless", "--until", std::to_string(lines)});
  const double sticks = peakMegabytes(folder.path(), {"--headless", "--replay", "sticks.txt"});
  const double text = peakMegabytes(folder.path(), {"--headless", "--replay", "text.txt"});
  ASSERT_GT(alone, 0);
  // Unpacked, each line took about 150 bytes: 150 MB here, 1.5 GB for the text.
  EXPECT_LT(sticks - alone, 20) << alone << " MB alone";
  EXPECT_LT(text - alone, 64) << alone << " MB alone";
}

// Too little memory to start is said as such, with status 1, and no file
// is made: every limit from the least the program starts with (below it,
// the system's loader fails before the game's first line) up to the first
// it runs with.
TEST(Streams, MemoryThatRunsOutIsReportedWithStatus1) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer needs more address space than any such limit leaves";
#endif
  auto limited = [](long kilobytes) { return "ulimit -v " + std::to_string(kilobytes) + " &&"; };
  long low = 1024;
  long high = 1024 * 1024;
  while (high - low > 16) {
    const long middle = (low + high) / 2;
    TempFolder folder;
    const ProgramRun run = runGame(folder.path(), "--version", limited(middle));
    (run.status == 0 ? high : low) = middle;
  }
  int outOfMemory = 0;
  for (long limit = high; limit < high + 64 * 1024; limit += 16) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    TempFolder folder;
    const ProgramRun run = runGame(folder.path(), "--headless --until 1000", limited(limit));
    if (run.status == 0) break;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zq: out of memory\n");
    EXPECT_TRUE(emptyFolder(folder.path()));
    ++outOfMemory;
  }
  EXPECT_GT(outOfMemory, 0) << "no limit left the game short of memory";
}

}  // namespace
}  // namespace zq::testing
