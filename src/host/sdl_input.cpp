// Keys from the keyboard and the first two controllers or joysticks as the
// game's joysticks A and B.

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/keys.h"
#include "host/sdl_parts.h"
#include "host/sticks.h"

namespace zq::host::sdl {
namespace {

// SDL numbers its scan codes by USB HID usage, as the keys' table does.
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_UP == 82 &&
              SDL_SCANCODE_KP_0 == 98);

}  // namespace

struct Input::Impl {
  struct Device {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // the controller's own, or a plain joystick
  };
  std::array<Device, 2> devices;  // by slot
  StickSlots slots;
  // The keypad digit just sent from its key press, whose text (with Num
  // Lock on) must not type it a second time.
  char keypadText = 0;

  ~Impl() {
    for (Device& d : devices) close(d);
  }

  static void close(Device& d) {
    if (d.controller != nullptr) {
      SDL_GameControllerClose(d.controller);
    } else if (d.joystick != nullptr) {
      SDL_JoystickClose(d.joystick);
    }
    d = Device{};
  }

  bool isOpen(int deviceIndex) const {
    return slots.slotOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0;
  }

  void key(const SDL_KeyboardEvent& k, std::vector<Event>& out) {
    keypadText = 0;
    const std::optional<GameKey> key = gameKeyOf(k.keysym.scancode);
    if (!key) return;
    if (key->keypad) keypadText = static_cast<char>(key->character);
    out.push_back(keyEvent(*key));
  }

  void text(const char* typed, std::vector<Event>& out) {
    for (const char* p = typed; *p != '\0'; ++p) {
      auto c = static_cast<unsigned char>(*p);
      if (keypadText != 0 && c == static_cast<unsigned char>(keypadText)) {
        keypadText = 0;
        continue;
      }
      if (const std::optional<Event> e = typedKey(c)) out.push_back(*e);
    }
    keypadText = 0;
  }

  // Opens a newly plugged device into the first free slot.
  void add(int deviceIndex, std::vector<Event>& out) {
    if (isOpen(deviceIndex) || (slots.used(0) && slots.used(1))) return;
    Device d;
    if (SDL_IsGameController(deviceIndex)) {
      d.controller = SDL_GameControllerOpen(deviceIndex);
      if (d.controller != nullptr) d.joystick = SDL_GameControllerGetJoystick(d.controller);
    }
    if (d.joystick == nullptr) d.joystick = SDL_JoystickOpen(deviceIndex);
    if (d.joystick == nullptr) return;
    const int slot = slots.attach(SDL_JoystickInstanceID(d.joystick), out);
    devices[static_cast<std::size_t>(slot)] = d;
    update(slot, out);
  }

  void remove(SDL_JoystickID id, std::vector<Event>& out) {
    const int slot = slots.detach(id, out);
    if (slot < 0) return;
    close(devices[static_cast<std::size_t>(slot)]);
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
    slots.report(slot, read(devices[static_cast<std::size_t>(slot)]), out);
  }

  // The left stick, unless the D-pad (or a plain joystick's first hat) is held.
  static StickReading read(const Device& d) {
    if (SDL_GameController* c = d.controller; c != nullptr) {
      const auto held = [c](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(c, b) != 0;
      };
      return holdToEnd(StickReading{SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                                    SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY),
                                    held(SDL_CONTROLLER_BUTTON_A)},
                       held(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                       held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), held(SDL_CONTROLLER_BUTTON_DPAD_UP),
                       held(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    }
    SDL_Joystick* j = d.joystick;
    StickReading r;
    if (SDL_JoystickNumAxes(j) >= 2) {
      r.x = SDL_JoystickGetAxis(j, 0);
      r.y = SDL_JoystickGetAxis(j, 1);
    }
    r.down = SDL_JoystickNumButtons(j) >= 1 && SDL_JoystickGetButton(j, 0) != 0;
    if (SDL_JoystickNumHats(j) < 1) return r;
    const Uint8 hat = SDL_JoystickGetHat(j, 0);
    return holdToEnd(r, (hat & SDL_HAT_LEFT) != 0, (hat & SDL_HAT_RIGHT) != 0,
                     (hat & SDL_HAT_UP) != 0, (hat & SDL_HAT_DOWN) != 0);
  }

  // A controller also sends the raw joystick events; those are skipped.
  bool rawEventOfController(SDL_JoystickID id) const {
    const int slot = slots.slotOf(id);
    return slot >= 0 && devices[static_cast<std::size_t>(slot)].controller != nullptr;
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
        if (int slot = slots.slotOf(id); slot >= 0) update(slot, out);
        return true;
      }
      case SDL_JOYAXISMOTION:
      case SDL_JOYHATMOTION:
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: {
        SDL_JoystickID id = event.type == SDL_JOYAXISMOTION  ? event.jaxis.which
                            : event.type == SDL_JOYHATMOTION ? event.jhat.which
                                                             : event.jbutton.which;
        if (int slot = slots.slotOf(id); slot >= 0 && !rawEventOfController(id)) {
          update(slot, out);
        }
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
