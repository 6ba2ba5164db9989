// F12 in the window: the screen, as --screenshot writes it, into the
// player's pictures folder under a name of the date and time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/string_log.h"
#include "play/game.h"
#include "services/input.h"
#include "services/recording.h"
#include "services/screen.h"
#include "services/screenshot.h"

namespace zq::services {
namespace {

namespace fs = std::filesystem;
using zq::testing::readText;
using zq::testing::TempFolder;
using zq::testing::writeText;

// The environment of one case, put back afterwards.
class Environment {
 public:
  // Both variables are saved before either is changed, for the destructor to put back. A null
  // argument unsets the variable, which is not the same as setting it to an empty text.
  Environment(const char* home, const char* config) {
    keep("HOME");
    keep("XDG_CONFIG_HOME");
    set("HOME", home);
    set("XDG_CONFIG_HOME", config);
  }
  ~Environment() {
    // An empty optional means the variable was not set before, so it is unset again.
    for (const auto& [name, value] : kept_) set(name.c_str(), value ? value->c_str() : nullptr);
  }
  // A copy would put the old values back a second time, perhaps after another case has set its
  // own.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  void keep(const char* name) {
    const char* value = std::getenv(name);
    // Copied into a string because the text getenv points to may not outlast the setenv that
    // follows.
    kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  static void set(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST(PicturesFolder, IsTheOneUserDirsNamesOrTheHomeFolder) {
  TempFolder home;
  fs::create_directories(home / "Bilder");
  fs::create_directories(home / ".config");
  fs::create_directories(home / "elsewhere");
  struct Case {
    std::string line;  // of user-dirs.dirs; empty: no file
    bool configSet;    // XDG_CONFIG_HOME names the folder of the file
    fs::path folder;
  };
  // A folder is taken when the line gives it from $HOME or by its full path and it exists. A
  // folder that is missing, a line for another folder, a bare relative name and no file at all
  // each fall back to the home folder.
  const std::vector<Case> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", true, home / "Bilder"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", false, home / "Bilder"},
      {"XDG_PICTURES_DIR=\"" + (home / "elsewhere").string() + "\"", true, home / "elsewhere"},
      {"XDG_PICTURES_DIR=\"$HOME/Gone\"", true, home.path()},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Bilder\"", true, home.path()},
      {"XDG_PICTURES_DIR=Bilder", true, home.path()},
      {"", true, home.path()},
      {"", false, home.path()},
  };
  for (const Case& c : cases) {
    const fs::path config = c.configSet ? home / "config" : home / ".config";
    // Clears what the case before left, so the file exists only in the place this case means: the
    // folder XDG_CONFIG_HOME names, or .config in the home folder when that variable is unset.
    fs::remove_all(home / "config");
    fs::remove(home / ".config/user-dirs.dirs");
    fs::create_directories(config);
    if (!c.line.empty()) {
      writeText(config / "user-dirs.dirs", "# written by xdg-user-dirs-update\n" + c.line + "\n");
    }
    Environment env(home.path().c_str(), c.configSet ? config.c_str() : nullptr);
    EXPECT_EQ(picturesFolder(), c.folder) << c.line << (c.configSet ? " (XDG_CONFIG_HOME)" : "");
  }

  // Without a home folder only an absolute name is taken; else the current folder.
  fs::create_directories(home / "config");
  writeText(home / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  {
    Environment env(nullptr, (home / "config").c_str());
    // Bilder does exist in the temporary folder, but "$HOME/Bilder" cannot be resolved while HOME
    // is unset.
    EXPECT_EQ(picturesFolder(), ".");
  }
  {
    // A HOME that names a folder which does not exist counts as having no home.
    Environment env((home / "gone").c_str(), (home / "config").c_str());
    EXPECT_EQ(picturesFolder(), ".");
  }
  writeText(home / "config/user-dirs.dirs",
            "XDG_PICTURES_DIR=\"" + (home / "elsewhere").string() + "\"\n");
  Environment env(nullptr, (home / "config").c_str());
  EXPECT_EQ(picturesFolder(), home / "elsewhere");
}

// The current folder while it lives, then the one before.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

// A host that hands in the F12 press and keeps what the window would say.
class PlayersHost final : public host::Host {
 public:
  std::vector<host::Event> pending;
  std::vector<std::string> notices;
  void present(std::span<const std::uint8_t>, const std::array<host::Rgb, 4>&) override {}
  void waitUntil(std::int64_t) override {}
  void takeEvents(std::vector<host::Event>& out) override {
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  void queueSound(int, int, std::int64_t) override {}
  void clearSound(std::int64_t) override {}
  void showError(const std::string&, const std::string&) override {}
  void notice(const std::string& text) override { notices.push_back(text); }
};

TEST(PlayersScreenshot, WritesTheScreenIntoThePicturesFolderAndNeverReachesTheGame) {
  TempFolder home;
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Pictures");
  writeText(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  // Has to be in place before the key press is handled, or the picture would go to the folder of
  // whoever runs the test. With XDG_CONFIG_HOME unset, the file written above in .config is the
  // one read.
  Environment env(home.path().c_str(), nullptr);

  auto g = std::make_unique<Game>();
  Machine& m = g->m;
  auto owned = std::make_unique<PlayersHost>();
  PlayersHost& host = *owned;
  m.host = std::move(owned);
  auto log = std::make_unique<testing::StringLog>();
  testing::StringLog& recorded = *log;
  m.recording.record = std::move(log);
  setColours(m, 2, 0);
  printText(m, "QUIB");

  // Both events are handed over in one poll with the press first. If the press reached the game,
  // it would show in the result of readKey, in the queue or in the recording, which are checked in
  // turn.
  host.pending = {host::Event{.kind = host::EventKind::screenshot},
                  host::Event{.kind = host::EventKind::key, .character = 'k'}};
  // The game takes the key after it, and only that.
  EXPECT_EQ(readKey(m), "k");
  EXPECT_TRUE(m.keyboard.queue.empty());
  EXPECT_EQ(recorded.str(), "0.5 key k\n");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(home / "Pictures")) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1U);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(zq-\d{4}-\d\d-\d\d-\d\d-\d\d(-\d+)?\.png)")))
      << name;
  // Encoded again from the screen as it stands. The test has drawn nothing since the press, so the
  // file has to match byte for byte.
  const std::vector<std::uint8_t> png = screenshotPng(m.screen);
  EXPECT_EQ(readText(files[0]), std::string(png.begin(), png.end()));
  ASSERT_EQ(host.notices.size(), 1U);
  EXPECT_EQ(host.notices[0], "screenshot " + files[0].string());

  // Two in the same second keep both pictures.
  const std::time_t when = 1'800'000'000;
  const fs::path first = writePlayersScreenshot(m.screen, when);
  const fs::path second = writePlayersScreenshot(m.screen, when);
  EXPECT_EQ(first.parent_path(), home / "Pictures");
  // Both calls start from the same name because the time is the same. The second finds it taken
  // and adds "-2"; the 4 characters cut off here are ".png".
  EXPECT_EQ(second.string(), first.string().substr(0, first.string().size() - 4) + "-2.png");
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

// Where the player has no pictures folder the shot lands in the home
// folder, or without one in the current folder, and the window names it
// plainly.
TEST(PlayersScreenshot, WithoutAPicturesFolderGoesHomeAndIsNamedPlainly) {
  TempFolder home;
  TempFolder current;
  // Declared after current and so destroyed before it: the process has left the folder by the time
  // current goes.
  InFolder in(current.path());
  // The pass with a home comes first. Its picture must not land in the current folder, or the
  // second pass would count two files there.
  for (const bool withHome : {true, false}) {
    Environment env(withHome ? home.path().c_str() : nullptr, nullptr);
    auto g = std::make_unique<Game>();
    auto owned = std::make_unique<PlayersHost>();
    PlayersHost& host = *owned;
    g->m.host = std::move(owned);
    host.pending = {host::Event{.kind = host::EventKind::screenshot},
                    host::Event{.kind = host::EventKind::key, .character = 'k'}};
    EXPECT_EQ(readKey(g->m), "k");
    // Listing by the full path gives full names in files, so the notice compared below must hold
    // the full path as well and not one that starts with ".".
    const fs::path folder = withHome ? home.path() : fs::current_path();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1U) << folder;
    ASSERT_EQ(host.notices.size(), 1U);
    EXPECT_EQ(host.notices[0], "screenshot " + files[0].string());
  }
}

}  // namespace
}  // namespace zq::services
