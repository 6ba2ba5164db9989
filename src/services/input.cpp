#include "services/input.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "services/errors.h"
#include "services/machine.h"
#include "services/screen.h"
#include "services/screenshot.h"
#include "services/sound.h"

namespace zq::services {
namespace {

using host::characterBackspace;
using host::characterEnter;
using host::characterEscape;

// The refusal beep of the line editor.
constexpr int refuseFrequency = 880;
constexpr double refuseTicks = 1.0;

// The clock tick (65536/1193180 s) that the game clock is in.
std::int64_t tickAt(std::int64_t us) { return us * 1'193'180 / 65'536'000'000; }

std::string keyText(const host::Event& e) {
  if (e.character != 0) return std::string(1, static_cast<char>(e.character));
  return std::string{'\0', static_cast<char>(e.scanCode)};
}

bool validStick(int stick) { return stick == 0 || stick == 1; }

// F12 in the window: the picture goes to the player's pictures folder and
// the window says where; the game itself never sees the key.
[[gnu::cold, gnu::noinline]] void playersScreenshot(Machine& m) {
  try {
    const std::filesystem::path file = writePlayersScreenshot(m.screen, std::time(nullptr));
    std::error_code ec;
    m.host->notice("screenshot " + std::filesystem::absolute(file, ec).lexically_normal().string());
  } catch (const std::exception& e) {
    complain(e.what());
    m.host->notice(e.what());
  }
}

// Applies one event; false when it could not reach the game.
bool apply(Machine& m, const host::Event& e) {
  Joysticks& j = m.sticks;
  switch (e.kind) {
    case host::EventKind::key:
      m.keyboard.queue.push_back(keyText(e));
      return true;
    case host::EventKind::stick:
      if (!validStick(e.stick)) return false;
      j.attached[e.stick] = true;
      j.current[2 * static_cast<std::size_t>(e.stick)] = e.x;
      j.current[2 * static_cast<std::size_t>(e.stick) + 1] = e.y;
      return true;
    case host::EventKind::button:
      if (!validStick(e.stick)) return false;
      j.attached[e.stick] = true;
      j.held[e.stick] = e.down;
      // The press itself sets the latch, so even the shortest press counts.
      if (e.down && j.buttonsEnabled) j.latch[e.stick] = true;
      return true;
    case host::EventKind::attach:
      if (!validStick(e.stick)) return false;
      j.attached[e.stick] = true;
      return true;
    case host::EventKind::detach:
      if (!validStick(e.stick)) return false;
      j.attached[e.stick] = false;
      j.held[e.stick] = false;
      return true;
    case host::EventKind::quit:
      throw QuitRequested{};
    case host::EventKind::screenshot:
      playersScreenshot(m);
      return false;
  }
  return false;
}

// At every clock tick a held button sets its latch again, as the sampler
// of the game port does.
void sampleButtons(Machine& m) {
  Joysticks& j = m.sticks;
  std::int64_t tick = tickAt(m.clock.nowUs);
  if (tick == j.lastTick) return;
  j.lastTick = tick;
  if (!j.buttonsEnabled) return;
  for (int s = 0; s < 2; ++s) {
    if (j.held[s]) j.latch[s] = true;
  }
}

// The failures are kept out of line, and their messages built only when
// they happen: the sticks and buttons are read at every pass and poll.
[[noreturn, gnu::cold, gnu::noinline]] void noSuchIndex(int value, int high, const char* what) {
  fail(errorInvalidArgument, std::string(what) + " " + std::to_string(value) +
                                 " does not exist (0 to " + std::to_string(high) + ")");
}

// A button that does not exist, or any before they were switched on.
[[noreturn, gnu::cold, gnu::noinline]] void badButtonRead(int n) {
  if (n < 0 || n > 3) noSuchIndex(n, 3, "joystick button");
  fail(errorInvalidArgument, "joystick buttons read before they were switched on");
}

void checkIndex(int value, int high, const char* what) {
  if (value < 0 || value > high) noSuchIndex(value, high, what);
}

// Blanks one character cell; printing a space there could scroll the window.
void clearCell(Screen& s, int row, int column) {
  constexpr int cell = 8;
  for (int y = 0; y < cell; ++y) {
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>((row - 1) * cell + y) * screenWidth +
                            static_cast<std::ptrdiff_t>(column - 1) * cell;
    auto start = s.pixels.begin() + offset;
    std::fill(start, start + cell, std::uint8_t{0});
  }
  s.changed = true;
}

void refuse(Machine& m) { playTone(m, refuseFrequency, refuseTicks); }

// The recorded lines due at the clock's time, before the host's events of
// the moment: screenshots are written, events reach the game one by one, so
// that a huge typed line is never held twice.
[[gnu::noinline]] void takeReplayed(Machine& m) {
  Replay& replay = m.recording.replay;
  while (replay.due(m.clock.nowUs)) {
    const ReplayLine& line = replay.take();
    if (line.shot) {
      // A replay comes from outside: no link in its path is followed.
      writeScreenshot(m.screen, line.shotFile, false);
    } else if (apply(m, line.event)) {
      recordEvent(m, line.event);
    }
  }
}

[[gnu::noinline]] void applyArrived(Machine& m) {
  for (const host::Event& e : m.recording.arrived) {
    if (apply(m, e)) recordEvent(m, e);
  }
}

}  // namespace

// Most calls find nothing: no line of a recording due, no event from the
// host. That case stays a few tests and the host's call.
void takeInput(Machine& m) {
  Recording& r = m.recording;
  if (m.clock.nowUs == r.lastTakenUs) return;
  r.lastTakenUs = m.clock.nowUs;
  r.arrived.clear();
  if (r.replay.due(m.clock.nowUs)) takeReplayed(m);
  m.host->takeEvents(r.arrived);
  if (!r.arrived.empty()) applyArrived(m);
  sampleButtons(m);
}

std::string KeyQueue::take() {
  const std::array<char, 2> taken = keys_[next_++];
  std::string key = taken[0] != '\0' ? std::string(1, taken[0]) : std::string(taken.data(), 2);
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  } else if (next_ >= keys_.size() / 2) {
    // Keys typed faster than they are read: the read ones make room.
    keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
  }
  return key;
}

std::string readKey(Machine& m) {
  advanceClock(m, keyPollUs);
  auto& queue = m.keyboard.queue;
  if (queue.empty()) return {};
  return queue.take();
}

int readStick(Machine& m, int axis) {
  checkIndex(axis, 3, "joystick axis");
  Joysticks& j = m.sticks;
  if (axis == 0) {
    // A stick that is not plugged in does not answer: its axes keep their values.
    for (std::size_t s = 0; s < 2; ++s) {
      if (!j.attached[s]) continue;
      j.axes[2 * s] = j.current[2 * s];
      j.axes[2 * s + 1] = j.current[2 * s + 1];
    }
  }
  return j.axes[axis];
}

bool readButton(Machine& m, int n) {
  Joysticks& j = m.sticks;
  auto button = static_cast<unsigned>(n);
  if (button > 3 || !j.buttonsEnabled) badButtonRead(n);
  std::size_t stick = button / 2;
  if (button % 2 == 1) return j.attached[stick] && j.held[stick];
  bool pressed = j.latch[stick];
  j.latch[stick] = false;
  return pressed;
}

void enableButtons(Machine& m) {
  Joysticks& j = m.sticks;
  j.buttonsEnabled = true;
  j.lastTick = tickAt(m.clock.nowUs);
  for (int s = 0; s < 2; ++s) {
    if (j.held[s]) j.latch[s] = true;
  }
}

std::string readLine(Machine& m, std::string_view prompt) {
  printText(m, prompt);
  struct Reading {
    Machine& m;
    explicit Reading(Machine& machine) : m(machine) { m.host->readingLine(true); }
    ~Reading() { m.host->readingLine(false); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
  } reading(m);
  std::string line;
  // Where each character of the line was shown, so that it can be erased.
  std::vector<std::pair<int, int>> shownAt;
  auto eraseLast = [&] {
    auto [row, column] = shownAt.back();
    shownAt.pop_back();
    line.pop_back();
    if (row < 1) return;  // scrolled off the top
    clearCell(m.screen, row, column);
    locate(m, row, column);
  };
  for (;;) {
    std::string key = readKey(m);
    if (key.empty()) continue;
    int c = static_cast<unsigned char>(key[0]);
    if (key.size() == 1 && c == characterEnter) {
      printText(m, "", true);
      return line;
    }
    if (key.size() == 1 && c == characterEscape) {
      while (!line.empty()) eraseLast();
    } else if (key.size() == 1 && c == characterBackspace) {
      if (line.empty()) {
        refuse(m);
      } else {
        eraseLast();
      }
    } else if (key.size() == 1 && c >= 32 && c <= 126 && line.size() < lineLimit) {
      int row = m.screen.cursorRow;
      int column = m.screen.cursorColumn;
      shownAt.emplace_back(row, column);
      line += key;
      printText(m, key);
      // The last column of row 24 or 25 scrolls the text window (rows 1 to 24) up.
      if (column == textColumns && row >= textRows - 1) {
        for (auto& shown : shownAt) {
          if (shown.first < textRows) --shown.first;
        }
      }
    } else {
      refuse(m);
    }
  }
}

void jumpKeysChosen(Machine& m, const std::array<std::string, 4>& keys) { m.host->jumpKeys(keys); }

void atMenu(Machine& m) { m.host->atMenu(); }

}  // namespace zq::services
