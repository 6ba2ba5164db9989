/*
 * Scales stick readings to the game port's counts and turns changes into events for two slots. The
 * caller attaches a device first, then passes its readings, through holdToEnd if it has a D-pad,
 * to report, which compares them with what the slot last sent.
 */
#include "host/sticks.h"

#include <algorithm>
#include <cmath>

namespace zq::host {
namespace {

constexpr int axisLow = -32768;
constexpr int axisHigh = 32767;

}  // namespace

int axisFromUnit(double value) {
  // The negative side is one step longer, so -1 gives -32768 and 1 gives 32767.
  const double raw = value * (value < 0 ? -double{axisLow} : double{axisHigh});
  return static_cast<int>(std::clamp<long>(std::lround(raw), axisLow, axisHigh));
}

int axisCount(int raw) {
  const double v = raw;
  // Each side has its own scale: -16384 gives 25, 0 gives 50, 16384 gives 153.
  const double count = v <= 0 ? 50.0 + v * 50.0 / -axisLow : 50.0 + v * 205.0 / axisHigh;
  return static_cast<int>(std::lround(count));
}

StickReading holdToEnd(StickReading reading, bool left, bool right, bool up, bool down) {
  if (!left && !right && !up && !down) return reading;
  // Opposite directions cancel to the centre, and left alone also centres y.
  reading.x = left == right ? 0 : left ? axisLow : axisHigh;
  reading.y = up == down ? 0 : up ? axisLow : axisHigh;
  return reading;
}

int StickSlots::attach(std::int64_t id, std::vector<Event>& out) {
  // A device already in a slot gets -1 too, not its slot.
  if (slotOf(id) >= 0) return -1;
  const int free = !slots_[0].used ? 0 : !slots_[1].used ? 1 : -1;
  if (free < 0) return -1;
  slots_[static_cast<std::size_t>(free)] = Slot{.used = true, .id = id};
  out.push_back(Event{.kind = EventKind::attach, .stick = free});
  return free;
}

int StickSlots::detach(std::int64_t id, std::vector<Event>& out) {
  const int slot = slotOf(id);
  if (slot < 0) return -1;
  // Resets x and y to -1, which no count equals, so the next device's first report sends its
  // position.
  slots_[static_cast<std::size_t>(slot)] = Slot{};
  out.push_back(Event{.kind = EventKind::detach, .stick = slot});
  return slot;
}

int StickSlots::slotOf(std::int64_t id) const {
  for (int i = 0; i < 2; ++i) {
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    if (s.used && s.id == id) return i;
  }
  return -1;
}

void StickSlots::report(int slot, const StickReading& reading, std::vector<Event>& out) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  const int x = axisCount(reading.x);
  const int y = axisCount(reading.y);
  // Compares counts, not raw values, so jitter within one count sends nothing.
  if (x != s.x || y != s.y) {
    s.x = x;
    s.y = y;
    out.push_back(Event{.kind = EventKind::stick, .stick = slot, .x = x, .y = y});
  }
  if (reading.down != s.down) {
    s.down = reading.down;
    out.push_back(Event{.kind = EventKind::button, .stick = slot, .down = reading.down});
  }
}

}  // namespace zq::host
