#pragma once
// A display of the tests' own, with nobody at it but the test: an X server
// (Xvfb, which picks a free display number), and what a player does with a
// window there: look at it, press keys and click in it (through xdotool),
// and close it as a desktop does from its close button.

#include <sys/types.h>

#include <string>

#include "services/png.h"

namespace zq::testing {

class XDisplay {
 public:
  // Throws std::runtime_error when the server cannot be started.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // The shown top-level window of process `pid`, 0 while it has none.
  unsigned long windowOf(pid_t pid);
  // What the window shows, pixel for pixel.
  services::RgbImage capture(unsigned long window);
  // The desktop's request to close it (WM_DELETE_WINDOW).
  void close(unsigned long window);
  // Runs xdotool on this display with `arguments`; true when it succeeded.
  bool xdotool(const std::string& arguments) const;

 private:
  pid_t server_ = -1;
  std::string name_;
  void* display_ = nullptr;  // the test's own connection
};

}  // namespace zq::testing
