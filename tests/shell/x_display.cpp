/*
 * Runs a private X server for tests and lets them find, photograph, close and drive the windows of
 * a program shown on it. The constructor starts Xvfb, learns its display number through a pipe and
 * opens the connection that the window methods share. A test passes a process id to windowOf and
 * hands the window it gets to capture or close, while xdotool reaches the same server by its
 * display name. The destructor ends both the connection and the server.
 */
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace zq::testing {

namespace {

Display* connection(void* display) { return static_cast<Display*>(display); }

// The process that made `window`, as the window says.
pid_t ownerOf(Display* display, Window window) {
  // With True the atom is looked up but not created; None means nobody on this server has named it
  // yet, so no window can carry it.
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return -1;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  pid_t pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands over format 32 data as an array of long, even where long has 64 bits, so it is
    // read as long. A missing property also returns Success, but with format 0, and leaves pid at
    // -1.
    if (format == 32 && count == 1) pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  return pid;
}

}  // namespace

XDisplay::XDisplay() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe for the X server");
  server_ = fork();
  if (server_ == -1) throw std::runtime_error("no process for the X server");
  if (server_ == 0) {
    ::close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    // With -displayfd the server picks a free display number itself and writes it to this
    // descriptor, ending with a newline.
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    // Reached only if execlp fails; _exit leaves out the exit handlers and buffered output copied
    // from the test process.
    _exit(127);
  }
  ::close(fds[1]);
  // The server writes its number once it takes connections.
  std::string number;
  // With the parent's write end closed, a server that dies gives end of file instead of a hang.
  // Each byte may take up to 20 seconds; "99" and a newline give display ":99".
  pollfd ready{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, 20'000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    // A constructor that throws gets no destructor call, so the child is killed and reaped here.
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start (is it installed? scripts/install-deps.sh)");
  }
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) {
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    throw std::runtime_error("cannot connect to " + name_);
  }
}

XDisplay::~XDisplay() {
  // The connection goes first, because Xlib by default ends the whole process when it finds its
  // server gone.
  XCloseDisplay(connection(display_));
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

// Looks only at direct children of the root window and returns 0 when none fits. A window must
// also be viewable, so one created but not yet mapped is passed over and a caller can ask again.
unsigned long XDisplay::windowOf(pid_t pid) {
  Display* display = connection(display_);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return 0;
  }
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (ownerOf(display, children[i]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

services::RgbImage XDisplay::capture(unsigned long window) {
  Display* display = connection(display_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  services::RgbImage picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // The screen's 24 bits, red highest.
      const unsigned long pixel = XGetPixel(image, x, y);
      // The casts keep the low eight bits: 0x123456 gives 0x12, 0x34 and 0x56.
      picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
      picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
      picture.rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
  }
  XDestroyImage(image);
  return picture;
}

// Asks the program to close its window, as a window manager would, rather than destroying it.
// Because this member hides the system's close, the constructor writes ::close for its
// descriptors.
void XDisplay::close(unsigned long window) {
  Display* display = connection(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. No reply is
  // awaited, so the flush is needed to send it now.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// The arguments pass through the shell, which splits and expands them. DISPLAY is set for this
// command alone, and only exit status 0 counts as success.
bool XDisplay::xdotool(const std::string& arguments) const {
  const std::string command = "DISPLAY=" + name_ + " xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace zq::testing
