// The built game with pipes that keep it waiting or break, with its standard
// streams closed, with inputs of any size and with too little memory to
// start: each case a real process and real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// Starts the game with `arguments` in `folder`, not waiting for it.
pid_t startGame(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(ZQ_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZQ_BINARY, argv.data());
    _exit(127);
  }
  return child;
}

// Waits up to `seconds` for `child` to end: its wait status, or -1.
int waitFor(pid_t child, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Where in the system `pid` waits: "" when it runs or is gone.
std::string waitingIn(pid_t pid) {
  std::string where = readText("/proc/" + std::to_string(pid) + "/wchan");
  return where == "0" ? "" : where;
}

// Waits, however slow the machine, until `pid` waits on a pipe: for its
// other end to open, or to read or write it. False when it never does.
bool waitsOnAPipe(pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    const std::string where = waitingIn(pid);
    for (const char* pipe :
         {"wait_for_partner", "fifo_open", "pipe_read", "pipe_write", "pipe_wait"}) {
      if (where.find(pipe) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The peak resident memory (MB) of the game run with `arguments` in `folder`.
double peakMegabytes(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t child = startGame(folder, arguments);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// A pipe the player names may keep the game waiting, for as long as its other
// end wants; an end signal still ends the game at once, status 0.
TEST(Streams, AnEndSignalEndsAWaitOnAPipe) {
  struct Case {
    const char* option;
    bool otherEnd;  // held open by the test, which never reads or writes it
    int signal;
  };
  const Case cases[] = {
      {"--sound-log", false, SIGTERM},  // waiting for a reader to open it
      {"--record", false, SIGHUP},     {"--replay", false, SIGINT},  // waiting for a writer
      {"--replay", true, SIGTERM},    // waiting for the writer's first line
      {"--sound-log", true, SIGINT},  // waiting for room, the pipe full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.otherEnd ? " held open, " : " alone, ") +
                 strsignal(c.signal));
    TempFolder folder;
    fs::copy_file(fs::path(ZQ_SOURCE_DIR) / "tests/fixtures/menu_scores.sco", folder / "ZQ.SCO");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    const int otherEnd = c.otherEnd ? open((folder / "pipe").c_str(), O_RDWR) : -1;
    const pid_t child =
        startGame(folder.path(), {"--headless", "--until", "360000000", c.option, "pipe"});
    ASSERT_GT(child, 0);
    const bool waits = waitsOnAPipe(child);
    EXPECT_TRUE(waits) << "waits in " << waitingIn(child);
    kill(child, c.signal);
    const int status = waitFor(child, 20);
    if (status == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (otherEnd != -1) close(otherEnd);
    ASSERT_NE(status, -1) << "still waiting after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readText(folder / "ZQ.SCO"),
              readText(fs::path(ZQ_SOURCE_DIR) / "tests/fixtures/menu_scores.sco"));
  }
}

// A replay from a pipe waits for its writer, as `--replay <(...)` needs.
TEST(Streams, AReplayFromAPipeWaitsForItsWriter) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  const pid_t child = startGame(folder.path(), {"--headless", "--replay", "pipe"});
  ASSERT_GT(child, 0);
  EXPECT_TRUE(waitsOnAPipe(child)) << "waits in " << waitingIn(child);
  std::ofstream(folder / "pipe") << "100 key x\n1500 shot last.png\n";
  const int status = waitFor(child, 60);
  if (status == -1) kill(child, SIGKILL);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(folder / "last.png"));
}

// A reader gone from the pipe a log goes to is a failed write as any
// other: status 1 and a message naming the file, not death by SIGPIPE.
TEST(Streams, ABrokenPipeIsAFailedWrite) {
  TempFolder folder;
  {
    std::ofstream out(folder / "sticks.txt", std::ios::binary);
    for (int i = 1; i <= 20'000; ++i) out << i << " stick A " << i % 256 << " 50\n";
  }
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--until 3600000 --sound-log /dev/stdout",
       "zq: the sound log /dev/stdout could not be written (Broken pipe)\n"},
      {"--replay sticks.txt --record /dev/stdout",
       "zq: the recording /dev/stdout could not be written (Broken pipe)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The log is far longer than a pipe holds: the game writes on after head is gone.
    ASSERT_EQ(
        runShell(folder.path(), "{ " + game() + " --headless " + c.arguments +
                                    " 2>err.txt; echo $? >status.txt; } | head -c1 >/dev/null"),
        0);
    EXPECT_EQ(readText(folder / "status.txt"), "1\n");
    EXPECT_EQ(readText(folder / "err.txt"), c.message);
  }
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
    const std::string open = " </dev/null >out.txt 2>err.txt ";
    EXPECT_EQ(runShell(folder.path(), game() + arguments + open + closed), 1);
    if (std::string(closed).find('2') == std::string::npos) {
      EXPECT_EQ(readText(folder / "err.txt"),
                "zq: cannot write the screenshot no/such/end.png (No such file or directory)\n");
    }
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
