#pragma once
// Controllers and joysticks as the game's joysticks A and B, in every
// window of the game alike: the first two plugged in, a third one taking a
// place that becomes free; each reported to the game only when its stick
// or its first button changed.

#include <array>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace zq::host {

// A device's axes as SDL reads them, -32768..0..32767 each way.
struct StickReading {
  int x = 0;
  int y = 0;
  bool down = false;
};

// An axis as the browser reads it, -1..0..1, in SDL's range.
int axisFromUnit(double value);

// An axis onto the game port's counts 0..50..255, linear on each side of
// the centre.
int axisCount(int raw);

// A D-pad or hat held in a direction puts the stick at the end of its travel.
StickReading holdToEnd(StickReading reading, bool left, bool right, bool up, bool down);

class StickSlots {
 public:
  // A device (any number its host knows it by) was plugged in: it takes the
  // first free slot, whose number comes back; -1 when both are taken.
  int attach(std::int64_t id, std::vector<Event>& out);
  // The device was unplugged; its slot becomes free. -1 when it had none.
  int detach(std::int64_t id, std::vector<Event>& out);
  int slotOf(std::int64_t id) const;
  bool used(int slot) const { return slots_[static_cast<std::size_t>(slot)].used; }
  // The device in a used slot.
  std::int64_t id(int slot) const { return slots_[static_cast<std::size_t>(slot)].id; }
  // The device in `slot` reads so now.
  void report(int slot, const StickReading& reading, std::vector<Event>& out);

 private:
  struct Slot {
    bool used = false;
    std::int64_t id = 0;
    int x = -1;  // as last reported; -1 before the first report
    int y = -1;
    bool down = false;
  };
  std::array<Slot, 2> slots_{};
};

}  // namespace zq::host
