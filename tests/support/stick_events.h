#pragma once
// The joystick events a host hands the game, as one line of text that a
// test can compare: "attach A; stick A 50 50; button A down; ".

#include <string>
#include <vector>

#include "host/host.h"

namespace zq::testing {

inline std::string describeStickEvents(const std::vector<host::Event>& events) {
  std::string text;
  for (const host::Event& e : events) {
    const std::string who = e.stick == 0 ? "A" : "B";
    switch (e.kind) {
      case host::EventKind::attach:
        text += "attach " + who + "; ";
        break;
      case host::EventKind::detach:
        text += "detach " + who + "; ";
        break;
      case host::EventKind::stick:
        text += "stick " + who + " " + std::to_string(e.x) + " " + std::to_string(e.y) + "; ";
        break;
      case host::EventKind::button:
        text += "button " + who + (e.down ? " down; " : " up; ");
        break;
      default:
        text += "other; ";
    }
  }
  return text;
}

}  // namespace zq::testing
