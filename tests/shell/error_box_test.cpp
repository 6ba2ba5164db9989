// An error that ends the program is shown in a box on the last screen, in
// the game's own characters, until the player has seen it: in the window,
// the player's OK, closing the window or an end signal ends the program,
// always with the error's status 1.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/program_run.h"
#include "../support/screen_text.h"
#include "play/game.h"
#include "services/errors.h"
#include "services/screen.h"
#include "shell/shell.h"
#include "x_display.h"

namespace zq::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(ErrorBox, MessagesAreWrappedAtSpacesAndLongPathsAfterASlash) {
  struct Case {
    std::string message;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"short", {"short"}},
      {"exactly ten", {"exactly", "ten"}},
      {"ten chars!", {"ten chars!"}},
      {"one two three four", {"one two", "three four"}},
      {"see /home/player/zq/ZQ.SCO", {"see", "/home/", "player/zq/", "ZQ.SCO"}},
      {"abcdefghijklmnopqrstuvwxyz", {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"\"ZQ.SC\xe2\x80\xa6\" lost", {"\"ZQ.SC...\"", "lost"}},
      {"first\nsecond  line   ", {"first", "second", "line"}},
      {"a\n\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::wrapMessage(c.message, 10), c.lines) << c.message;
  }
}

// The text of the box's rows, from its first line to the OK, as the player
// reads it: the border's cells, which read as no character, left out.
std::vector<std::string> boxRows(const services::Screen& s) {
  std::vector<std::string> rows;
  for (int row = 1; row <= services::textRows; ++row) {
    std::string text = rowText(s, row, 5, 32);
    const std::size_t last = text.find_last_not_of(" \x7f");
    if (last == std::string::npos) {
      if (!rows.empty()) rows.emplace_back();
      continue;
    }
    text.erase(last + 1);
    if (text.find("OK") != std::string::npos) {
      rows.push_back(text.substr(text.find_first_not_of(" \x7f")));
      return rows;
    }
    rows.push_back(text);
  }
  return {};
}

// The words above the OK, a space between lines unless one ends in a slash.
std::string boxMessage(const std::vector<std::string>& rows) {
  std::string message;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    if (!message.empty() && message.back() != '/') message += ' ';
    message += rows[i];
  }
  return message;
}

TEST(ErrorBox, ADamagedScoreFileIsNamedInABoxOnTheLastScreen) {
  TempFolder folder;
  writeText(folder / "ZQ.SCO", "damaged");
  auto g = std::make_unique<Game>();
  g->m.files.folder = folder.path();
  std::string report;
  try {
    shell::startUp(*g);
  } catch (const services::ServiceError& e) {
    report = "error " + std::to_string(e.number()) + ": " + e.what();
  }
  ASSERT_FALSE(report.empty()) << "the damaged file was taken";
  shell::showError(*g, report);
  const std::vector<std::string> rows = boxRows(g->m.screen);
  ASSERT_GE(rows.size(), 2U);
  EXPECT_EQ(boxMessage(rows), report);
  EXPECT_EQ(rows.back(), "OK");
  EXPECT_EQ(g->m.screen.background, 0);
  EXPECT_EQ(g->m.screen.palette, 1);
}

TEST(ErrorBox, ALongMessageStaysOnTheScreenAndEndsInDots) {
  std::string message;
  for (int i = 0; i < 40; ++i) message += "/folder" + std::to_string(i);
  for (int i = 0; i < 40; ++i) message += " word" + std::to_string(i);
  auto g = std::make_unique<Game>();
  services::clearScreen(g->m);
  shell::showError(*g, message);
  const std::vector<std::string> rows = boxRows(g->m.screen);
  ASSERT_GE(rows.size(), 3U);
  EXPECT_EQ(rows.back(), "OK");
  // The path's pieces each on a line, none cut within a folder's name.
  EXPECT_EQ(rows[0].substr(0, 8), "/folder0");
  EXPECT_EQ(rows[0].back(), '/');
  const std::string& last = rows[rows.size() - 3];
  EXPECT_EQ(last.substr(last.size() - 3), "...");
  // One row of the last screen shows above the box and below it.
  for (int row : {1, services::textRows}) {
    EXPECT_EQ(rowText(g->m.screen, row), "") << row;
  }
}

// The window as the player sees it, read back into the game's screen: the
// colour of each game pixel is taken at its centre in the picture.
services::Screen screenIn(const services::RgbImage& shot) {
  services::Screen s;
  const auto colours = services::displayColours(0, 1);
  for (int y = 0; y < services::screenHeight; ++y) {
    for (int x = 0; x < services::screenWidth; ++x) {
      const int px = (2 * x + 1) * shot.width / (2 * services::screenWidth);
      const int py = (2 * y + 1) * shot.height / (2 * services::screenHeight);
      const std::size_t at = 3 * (static_cast<std::size_t>(py) * shot.width + px);
      int best = 0;
      int bestDistance = 1 << 30;
      for (int c = 0; c < 4; ++c) {
        const host::Rgb& rgb = colours[static_cast<std::size_t>(c)];
        const int d = std::abs(shot.rgb[at] - rgb.r) + std::abs(shot.rgb[at + 1] - rgb.g) +
                      std::abs(shot.rgb[at + 2] - rgb.b);
        if (d < bestDistance) {
          best = c;
          bestDistance = d;
        }
      }
      s.pixels[static_cast<std::size_t>(y) * services::screenWidth + x] =
          static_cast<std::uint8_t>(best);
    }
  }
  return s;
}

// The game started from a folder as a player at an X desktop starts it:
// the display named, no other video driver asked for.
pid_t startGame(const XDisplay& x, const fs::path& folder) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(folder.c_str()) != 0) _exit(100);
  setenv("DISPLAY", x.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  if (freopen(".stdout", "w", stdout) == nullptr || freopen(".stderr", "w", stderr) == nullptr) {
    _exit(100);
  }
  execl(ZQ_BINARY, "zq", static_cast<char*>(nullptr));
  _exit(101);
}

// The exit status, once the game has ended within `limit`; -1 if it ended
// otherwise, -2 if it had to be killed.
int statusWithin(pid_t child, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ErrorWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display = std::make_unique<XDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  static std::unique_ptr<XDisplay> display;
};

std::unique_ptr<XDisplay> ErrorWindow::display;

TEST_F(ErrorWindow, ShowsTheMessageUntilOkClosingOrAnEndSignalAndEndsWithStatus1) {
  struct Ending {
    std::string what;
    std::function<void(XDisplay&, unsigned long window, pid_t game)> act;
  };
  const auto key = [](const char* name) {
    return [name](XDisplay& x, unsigned long window, pid_t) {
      ASSERT_TRUE(x.xdotool("windowfocus --sync " + std::to_string(window) + " key " + name));
    };
  };
  const auto signal = [](int number) {
    return [number](XDisplay&, unsigned long, pid_t game) { ASSERT_EQ(kill(game, number), 0); };
  };
  const std::vector<Ending> endings = {
      {"Enter", key("Return")},
      {"Space", key("space")},
      {"Escape", key("Escape")},
      {"a click",
       [](XDisplay& x, unsigned long window, pid_t) {
         ASSERT_TRUE(
             x.xdotool("mousemove --window " + std::to_string(window) + " 100 100 click 1"));
       }},
      {"closing the window", [](XDisplay& x, unsigned long window, pid_t) { x.close(window); }},
      {"SIGTERM", signal(SIGTERM)},
      {"SIGINT", signal(SIGINT)},
      {"SIGHUP", signal(SIGHUP)},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    TempFolder folder;
    writeText(folder / "ZQ.SCO", "damaged");
    const pid_t game = startGame(*display, folder.path());
    ASSERT_GT(game, 0);
    // However slow the machine: the box is up when the window reads as it.
    std::vector<std::string> rows;
    unsigned long window = 0;
    services::RgbImage shot;
    for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
      if (window == 0) window = display->windowOf(game);
      if (window != 0) shot = display->capture(window);
      if (shot.width >= services::screenWidth && shot.height >= services::screenHeight) {
        rows = boxRows(screenIn(shot));
        if (!rows.empty() && rows.back() == "OK") break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string err = readText(folder / ".stderr");
    const std::size_t from = err.find("zq: error ");
    const std::string report =
        from == std::string::npos ? "" : err.substr(from + 4, err.find('\n', from) - from - 4);
    const bool shown = !rows.empty() && rows.back() == "OK" && boxMessage(rows) == report;
    if (!shown && !shot.rgb.empty()) {
      services::writePng(fs::current_path() / "error_window.png", shot.width, shot.height,
                         shot.rgb);
    }
    ASSERT_TRUE(shown) << "stderr: " << err << "; the window is in "
                       << (fs::current_path() / "error_window.png").string();
    EXPECT_EQ(report.rfind("error 62: ", 0), 0U) << report;
    ASSERT_EQ(waitpid(game, nullptr, WNOHANG), 0) << "the box did not wait for the player";

    ending.act(*display, window, game);
    EXPECT_EQ(statusWithin(game, std::chrono::seconds(20)), 1);
    EXPECT_EQ(readText(folder / "ZQ.SCO"), "damaged");
    // Xlib ends a program whose window broke with status 1 too, and says so.
    const std::string after = readText(folder / ".stderr");
    EXPECT_EQ(after.find("X Error"), std::string::npos) << after;
  }
}

}  // namespace
}  // namespace zq::testing
