// Games that share a folder, as when the menu starts a second copy or a
// family keeps one table: real games, each ending in a high score, with a
// slow disk made by strace holding one of them at a chosen system call.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/program_run.h"

namespace zq::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A player's game that scores 10 and enters `name` into the table.
std::string highScoreReplay(const std::string& name) {
  std::string replay = "0 key space\n4000 key escape\n";
  const char* keys[] = {"space", "5", "8"};
  for (int i = 0; 5000 + 400 * i < 30000; ++i) {
    replay += std::to_string(5000 + 400 * i) + " key " + keys[i % 3] + "\n";
  }
  return replay + "32000 key Y\n34000 text " + name + "\n34500 key enter\n36000 key Q\n";
}

// A table file of `entries` and empty ones after them, as the game writes it.
std::string table(const std::vector<std::string>& namesWith10) {
  std::string bytes;
  for (std::size_t i = 0; i < 5; ++i) {
    bytes += i < namesWith10.size() ? namesWith10[i] + "\r\n 10 \r\n" : "\r\n 0 \r\n";
  }
  return bytes + "\x1a";
}

// One game running in `folder`, its output in <label>.out and <label>.err;
// `slow` is put in front of it (a strace that holds it at a system call).
class RunningGame {
 public:
  RunningGame(const fs::path& folder, const std::string& label, const std::string& arguments,
              const std::string& slow = "")
      : folder_(folder), label_(label) {
    const std::string command = "cd '" + folder.string() + "' && " + slow + " '" +
                                std::string(ZQ_BINARY) + "' " + arguments + " </dev/null >'" +
                                label + ".out' 2>'" + label + ".err'";
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;
  ~RunningGame() {
    if (!status_) finish();
  }

  // The exit status; -1 when it did not exit.
  int finish() {
    int raw = 0;
    if (!status_) {
      status_ = waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return *status_;
  }
  std::string err() const { return readText(folder_ / (label_ + ".err")); }

 private:
  fs::path folder_;
  std::string label_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Waits until `ready` holds, for at most 20 s.
bool waitFor(const std::function<bool()>& ready) {
  for (auto until = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(2ms)) {
    if (ready()) return true;
  }
  return false;
}

std::vector<std::string> temporaryFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
  }
  return names;
}

// The game under strace; the sanitizers' leak check cannot run under a
// tracer, and is left out there in a sanitizer build.
const std::string traced =
    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -qq ";

// strace holding the game `seconds` at the `nth` call of `call`.
std::string slowAt(const std::string& call, int nth, double seconds) {
  return traced + "-f -o /dev/null -e trace=" + call + " -e inject=" + call +
         ":delay_enter=" + std::to_string(static_cast<long>(seconds * 1e6)) +
         ":when=" + std::to_string(nth);
}

TEST(SharedTable, TwoGamesSavingAtOnceBothKeepTheirScores) {
  // Started 0 to 12 ms apart, the two saves meet within a few milliseconds.
  for (int trial = 0; trial < 26; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    TempFolder folder;
    writeText(folder / "a.replay", highScoreReplay("ALF"));
    writeText(folder / "b.replay", highScoreReplay("BEA"));
    RunningGame a(folder.path(), "a", "--headless --replay a.replay");
    std::this_thread::sleep_for(std::chrono::milliseconds(trial % 13));
    RunningGame b(folder.path(), "b", "--headless --replay b.replay");
    EXPECT_EQ(a.finish(), 0) << a.err();
    EXPECT_EQ(b.finish(), 0) << b.err();
    EXPECT_EQ(a.err() + b.err(), "");
    const std::string saved = readText(folder / "ZQ.SCO");
    EXPECT_TRUE(saved == table({"ALF", "BEA"}) || saved == table({"BEA", "ALF"})) << saved;
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<std::string>{});
  }
}

// ALF's game is held in the middle of its save, its temporary file written
// and not yet in place, while BEA's game starts.
TEST(SharedTable, AGameStartingDuringASaveWaitsForItAndTakesNothingAway) {
  struct Case {
    std::string what;
    std::string bArguments;
    std::string saved;
  };
  const Case cases[] = {
      {"the second game only starts", "--headless --until 100", table({"ALF"})},
      {"the second game saves too", "--headless --replay b.replay", table({"ALF", "BEA"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    writeText(folder / "ZQ.SCO", table({}));
    writeText(folder / "a.replay", highScoreReplay("ALF"));
    writeText(folder / "b.replay", highScoreReplay("BEA"));
    RunningGame a(folder.path(), "a", "--headless --replay a.replay", slowAt("fsync", 1, 1.0));
    ASSERT_TRUE(waitFor([&] { return !temporaryFiles(folder.path()).empty(); }));
    RunningGame b(folder.path(), "b", c.bArguments);
    EXPECT_EQ(a.finish(), 0) << a.err();
    EXPECT_EQ(b.finish(), 0) << b.err();
    EXPECT_EQ(a.err() + b.err(), "");
    EXPECT_EQ(readText(folder / "ZQ.SCO"), c.saved);
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<std::string>{});
  }
}

// Both read the table at start-up; BEA's game saves while ALF's is held
// just before its save, which then enters ALF below BEA's equal score.
TEST(SharedTable, ALaterSaveEntersItsScoreIntoTheTableAsItIsNow) {
  TempFolder folder;
  writeText(folder / "ZQ.SCO", table({}));
  writeText(folder / "a.replay", highScoreReplay("ALF"));
  writeText(folder / "b.replay", highScoreReplay("BEA"));
  // The save's lock is the game's second; its first sound comes after the
  // table is read.
  RunningGame a(folder.path(), "a", "--headless --replay a.replay --sound-log a.sounds",
                slowAt("flock", 2, 2.0));
  ASSERT_TRUE(waitFor([&] {
    std::error_code missing;
    return fs::file_size(folder / "a.sounds", missing) > 0 && !missing;
  }));
  RunningGame b(folder.path(), "b", "--headless --replay b.replay");
  EXPECT_EQ(b.finish(), 0) << b.err();
  EXPECT_EQ(readText(folder / "ZQ.SCO"), table({"BEA"}));
  EXPECT_EQ(a.finish(), 0) << a.err();
  EXPECT_EQ(a.err() + b.err(), "");
  EXPECT_EQ(readText(folder / "ZQ.SCO"), table({"BEA", "ALF"}));
}

// A table kept elsewhere (a shared or synced folder) and linked to.
TEST(SharedTable, ALinkedTableIsSavedWhereTheLinkLeadsAndTheLinkStays) {
  struct Case {
    std::string what;
    std::string target;  // the link's own text
  };
  const Case cases[] = {
      {"a relative link", "shared/ZQ.SCO"},
      {"an absolute link", ""},
      {"a link to a link", "middle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    fs::create_directory(folder / "shared");
    writeText(folder / "shared/ZQ.SCO", table({}));
    writeText(folder / "shared/ZQ.SCO.tmp", "left by a run cut short");
    writeText(folder / "game.replay", highScoreReplay("ZED"));
    fs::create_symlink("shared/ZQ.SCO", folder / "middle");
    const fs::path target = c.target.empty() ? folder / "shared/ZQ.SCO" : fs::path(c.target);
    fs::create_symlink(target, folder / "ZQ.SCO");
    const ProgramRun run = runGame(folder.path(), "--headless --replay game.replay");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_symlink(folder / "ZQ.SCO"));
    EXPECT_EQ(fs::read_symlink(folder / "ZQ.SCO"), target);
    EXPECT_EQ(readText(folder / "shared/ZQ.SCO"), table({"ZED"}));
    EXPECT_EQ(temporaryFiles(folder / "shared"), std::vector<std::string>{});
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<std::string>{});
  }
}

TEST(SharedTable, AHugeTableIsRefusedHavingReadNoMoreThanATableCanHold) {
  TempFolder folder;
  writeText(folder / "ZQ.SCO", "");
  const std::uintmax_t huge = std::uintmax_t{2} << 30;  // sparse: no room on the disk
  fs::resize_file(folder / "ZQ.SCO", huge);
  const ProgramRun run = runGame(folder.path(), "--headless --until 100",
                                 traced + "-o trace -e trace=openat,read,close");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zq: error 5: \"ZQ.SCO\" line 1: the line is longer than 255 characters\n");
  EXPECT_EQ(fs::file_size(folder / "ZQ.SCO"), huge);
  // Every read of the table, from its opening to its closing.
  std::istringstream trace(readText(folder / "trace"));
  const std::regex opened(R"(^openat\(.*"\./ZQ\.SCO".* = (\d+)$)");
  std::optional<std::string> fd;
  std::uintmax_t read = 0;
  int opens = 0;
  for (std::string line; std::getline(trace, line);) {
    std::smatch m;
    if (std::regex_match(line, m, opened)) {
      fd = m[1];
      ++opens;
    } else if (fd && line.starts_with("close(" + *fd + ")")) {
      fd.reset();
    } else if (fd && line.starts_with("read(" + *fd + ",")) {
      read += std::stoull(line.substr(line.rfind("= ") + 2));
    }
  }
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(read, 2571U) << "ten lines of 255 characters, their line ends and the end byte";
}

}  // namespace
}  // namespace zq::testing
