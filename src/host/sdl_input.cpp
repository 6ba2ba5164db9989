// Keys from the keyboard and the first two controllers or joysticks as the
// game's joysticks A and B.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/sdl_parts.h"

namespace zq::host::sdl {
namespace {

constexpr int characterBackspace = 8;
constexpr int characterEnter = 13;
constexpr int characterEscape = 27;

// Keys without a character, as the game knows them: their PC scan codes.
int scanCodeOf(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_UP:
      return 72;
    case SDL_SCANCODE_DOWN:
      return 80;
    case SDL_SCANCODE_LEFT:
      return 75;
    case SDL_SCANCODE_RIGHT:
      return 77;
    case SDL_SCANCODE_HOME:
      return 71;
    case SDL_SCANCODE_END:
      return 79;
    case SDL_SCANCODE_PAGEUP:
      return 73;
    case SDL_SCANCODE_PAGEDOWN:
      return 81;
    case SDL_SCANCODE_INSERT:
      return 82;
    case SDL_SCANCODE_DELETE:
      return 83;
    default:
      if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return 59 + (key - SDL_SCANCODE_F1);
      return 0;
  }
}

// The keypad's digit keys type digits whatever the Num Lock state; 0 for other keys.
char keypadDigit(SDL_Scancode key) {
  if (key == SDL_SCANCODE_KP_0) return '0';
  if (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_9) {
    return static_cast<char>('1' + (key - SDL_SCANCODE_KP_1));
  }
  return 0;
}

// SDL's axis range -32768..0..32767 onto the game port's counts 0..50..255,
// linear on each side of the centre.
int axisCount(Sint16 value) {
  double v = value;
  double count = v <= 0 ? 50.0 + v * 50.0 / 32768.0 : 50.0 + v * 205.0 / 32767.0;
  return static_cast<int>(std::lround(count));
}

// A D-pad or hat held in a direction puts the stick at the end of its travel.
void pushAxes(bool left, bool right, bool up, bool down, Sint16& x, Sint16& y) {
  if (!left && !right && !up && !down) return;
  x = left == right ? Sint16{0} : left ? Sint16{-32768} : Sint16{32767};
  y = up == down ? Sint16{0} : up ? Sint16{-32768} : Sint16{32767};
}

Event keyEvent(int character, int scanCode) {
  Event e;
  e.kind = EventKind::key;
  e.character = character;
  e.scanCode = scanCode;
  return e;
}

}  // namespace

struct Input::Impl {
  struct Slot {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // the controller's own, or a plain joystick
    SDL_JoystickID id = -1;
    int x = -1;
    int y = -1;
    bool down = false;
    bool used() const { return joystick != nullptr; }
  };
  std::array<Slot, 2> slots;
  // The keypad digit just sent from its key press, whose text (with Num
  // Lock on) must not type it a second time.
  char keypadText = 0;

  ~Impl() {
    for (Slot& s : slots) close(s);
  }

  static void close(Slot& s) {
    if (s.controller != nullptr) {
      SDL_GameControllerClose(s.controller);
    } else if (s.joystick != nullptr) {
      SDL_JoystickClose(s.joystick);
    }
    s = Slot{};
  }

  int slotOf(SDL_JoystickID id) const {
    for (int i = 0; i < 2; ++i) {
      if (slots[i].used() && slots[i].id == id) return i;
    }
    return -1;
  }

  bool isOpen(int deviceIndex) const {
    return slotOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0;
  }

  void key(const SDL_KeyboardEvent& k, std::vector<Event>& out) {
    keypadText = 0;
    SDL_Scancode code = k.keysym.scancode;
    if (char digit = keypadDigit(code); digit != 0) {
      keypadText = digit;
      out.push_back(keyEvent(digit, 0));
    } else if (code == SDL_SCANCODE_ESCAPE) {
      out.push_back(keyEvent(characterEscape, 0));
    } else if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) {
      out.push_back(keyEvent(characterEnter, 0));
    } else if (code == SDL_SCANCODE_BACKSPACE) {
      out.push_back(keyEvent(characterBackspace, 0));
    } else if (int scan = scanCodeOf(code); scan != 0) {
      out.push_back(keyEvent(0, scan));
    }
  }

  void text(const char* typed, std::vector<Event>& out) {
    for (const char* p = typed; *p != '\0'; ++p) {
      auto c = static_cast<unsigned char>(*p);
      if (keypadText != 0 && c == static_cast<unsigned char>(keypadText)) {
        keypadText = 0;
        continue;
      }
      // The game's characters are those of its font; others cannot be typed.
      if (c >= ' ' && c <= '~') out.push_back(keyEvent(c, 0));
    }
    keypadText = 0;
  }

  // Opens a newly plugged device into the first free slot.
  void add(int deviceIndex, std::vector<Event>& out) {
    if (isOpen(deviceIndex)) return;
    int free = !slots[0].used() ? 0 : !slots[1].used() ? 1 : -1;
    if (free < 0) return;
    Slot s;
    if (SDL_IsGameController(deviceIndex)) {
      s.controller = SDL_GameControllerOpen(deviceIndex);
      if (s.controller != nullptr) s.joystick = SDL_GameControllerGetJoystick(s.controller);
    }
    if (s.joystick == nullptr) s.joystick = SDL_JoystickOpen(deviceIndex);
    if (s.joystick == nullptr) return;
    s.id = SDL_JoystickInstanceID(s.joystick);
    slots[free] = s;
    Event e;
    e.kind = EventKind::attach;
    e.stick = free;
    out.push_back(e);
    update(free, out);
  }

  void remove(SDL_JoystickID id, std::vector<Event>& out) {
    int slot = slotOf(id);
    if (slot < 0) return;
    close(slots[slot]);
    Event e;
    e.kind = EventKind::detach;
    e.stick = slot;
    out.push_back(e);
    // A device that found no free slot before takes the place.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) != id && !isOpen(i)) {
        add(i, out);
        break;
      }
    }
  }

  // Reports a slot's position and button when they changed.
  void update(int slot, std::vector<Event>& out) {
    Slot& s = slots[slot];
    Sint16 rawX = 0;
    Sint16 rawY = 0;
    bool down = false;
    // The left stick, unless the D-pad (or a plain joystick's first hat) is held.
    if (s.controller != nullptr) {
      SDL_GameController* c = s.controller;
      rawX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
      rawY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
      pushAxes(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0,
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0,
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0, rawX, rawY);
      down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
    } else {
      if (SDL_JoystickNumAxes(s.joystick) >= 2) {
        rawX = SDL_JoystickGetAxis(s.joystick, 0);
        rawY = SDL_JoystickGetAxis(s.joystick, 1);
      }
      if (SDL_JoystickNumHats(s.joystick) >= 1) {
        const Uint8 hat = SDL_JoystickGetHat(s.joystick, 0);
        pushAxes((hat & SDL_HAT_LEFT) != 0, (hat & SDL_HAT_RIGHT) != 0, (hat & SDL_HAT_UP) != 0,
                 (hat & SDL_HAT_DOWN) != 0, rawX, rawY);
      }
      down = SDL_JoystickNumButtons(s.joystick) >= 1 && SDL_JoystickGetButton(s.joystick, 0) != 0;
    }
    int x = axisCount(rawX);
    int y = axisCount(rawY);
    if (x != s.x || y != s.y) {
      s.x = x;
      s.y = y;
      Event e;
      e.kind = EventKind::stick;
      e.stick = slot;
      e.x = x;
      e.y = y;
      out.push_back(e);
    }
    if (down != s.down) {
      s.down = down;
      Event e;
      e.kind = EventKind::button;
      e.stick = slot;
      e.down = down;
      out.push_back(e);
    }
  }

  // A controller also sends the raw joystick events; those are skipped.
  bool rawEventOfController(SDL_JoystickID id) const {
    int slot = slotOf(id);
    return slot >= 0 && slots[slot].controller != nullptr;
  }

  bool handle(const SDL_Event& event, std::vector<Event>& out) {
    switch (event.type) {
      case SDL_KEYDOWN:
        key(event.key, out);
        return true;
      case SDL_KEYUP:
        return true;
      case SDL_TEXTINPUT:
        text(event.text.text, out);
        return true;
      case SDL_JOYDEVICEADDED:
        add(event.jdevice.which, out);
        return true;
      case SDL_JOYDEVICEREMOVED:
        remove(event.jdevice.which, out);
        return true;
      case SDL_CONTROLLERAXISMOTION:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        SDL_JoystickID id =
            event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which;
        if (int slot = slotOf(id); slot >= 0) update(slot, out);
        return true;
      }
      case SDL_JOYAXISMOTION:
      case SDL_JOYHATMOTION:
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: {
        SDL_JoystickID id = event.type == SDL_JOYAXISMOTION  ? event.jaxis.which
                            : event.type == SDL_JOYHATMOTION ? event.jhat.which
                                                             : event.jbutton.which;
        if (int slot = slotOf(id); slot >= 0 && !rawEventOfController(id)) update(slot, out);
        return true;
      }
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEREMAPPED:
      case SDL_JOYBALLMOTION:
        return true;
      default:
        return false;
    }
  }
};

Input::Input() : impl_(std::make_unique<Impl>()) {}
Input::~Input() = default;

std::string controllerMappingFile() {
  const std::filesystem::path config = configFolder();
  if (config.empty()) return "";
  return (config / "zq/gamecontrollerdb.txt").string();
}

void Input::open() {
  // Controllers count even while the window is not in front.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  // The player's own mappings, then SDL_GAMECONTROLLERCONFIG once more, which
  // SDL read at its start and which has the last word.
  const std::string file = controllerMappingFile();
  if (!file.empty() && std::filesystem::is_regular_file(file) &&
      SDL_GameControllerAddMappingsFromFile(file.c_str()) < 0) {
    std::fprintf(stderr, "zq: the controller mappings in %s could not be read: %s\n", file.c_str(),
                 SDL_GetError());
  }
  if (const char* mappings = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG); mappings != nullptr) {
    std::string_view rest = mappings;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string line(rest.substr(0, end));
      if (!line.empty() && line[0] != '#') SDL_GameControllerAddMapping(line.c_str());
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  SDL_StartTextInput();
}

bool Input::handle(const SDL_Event& event, std::vector<Event>& out) {
  return impl_->handle(event, out);
}

}  // namespace zq::host::sdl
