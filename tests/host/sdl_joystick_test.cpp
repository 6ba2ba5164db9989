/*
 * Plugs virtual devices into SDL, moves their axes, buttons and hats, and checks the game events
 * that Input makes of them. Each test changes a device through its handle and then calls pump,
 * which updates SDL and passes the queued events to Input; the result is compared as text. Nothing
 * arrives without a pump, so changes made between two pumps are seen together. The tests cover
 * controllers, plain joysticks, button mappings and the two places A and B.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/stick_events.h"
#include "host/sdl_parts.h"

namespace zq::host::sdl {
namespace {

const auto& describe = zq::testing::describeStickEvents;

// Virtual controllers and joysticks, plugged in and moved by the test.
class SdlJoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL drops joystick events while no window of the program has the focus, and these tests open
    // no window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    input.open();
    // Clears whatever SDL queued while starting, so that a test's first pump shows only its own
    // devices.
    pump();
  }
  void TearDown() override {
    // j is a copy of the entry; detach sets the entry itself to null but does not change the
    // vector's size, so looping over it meanwhile is fine.
    for (SDL_Joystick* j : plugged) {
      if (j != nullptr) detach(j);
    }
    pump();
    SDL_Quit();
  }

  // Plugs in a device; its handle moves it.
  SDL_Joystick* plug(SDL_JoystickType type) {
    // The device gets as many axes and buttons as SDL's controller enums have, so their values can
    // serve directly as axis and button numbers.
    int index =
        SDL_JoystickAttachVirtual(type, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    plugged.push_back(j);
    return j;
  }
  void detach(SDL_Joystick*& j) {
    // The instance ID is read while the handle is still open. Device indices shift as devices come
    // and go, so the index to detach has to be looked up again by this ID.
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickClose(j);
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
    // j may refer to an entry of this very vector, as in detach(plugged.back()). Clearing that
    // entry clears j too, after which the loop can match only entries that are already null.
    for (SDL_Joystick*& p : plugged) {
      if (p == j) p = nullptr;
    }
    j = nullptr;
  }

  // Lets SDL deliver what happened and returns the game's events.
  std::vector<Event> pump() {
    std::vector<Event> out;
    // Takes over the state set on the virtual devices and queues events for it; the loop below
    // then empties the queue.
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) input.handle(e, out);
    return out;
  }

  Input input;
  std::vector<SDL_Joystick*> plugged;
};

TEST_F(SdlJoystickTest, AControllerIsJoystickAWithItsLeftStickAndSouthButton) {
  SDL_Joystick* pad = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  EXPECT_EQ(describe(pump()), "attach A; stick A 50 50; ");

  const struct {
    Sint16 raw;
    int count;
  } axis[] = {{-32768, 0}, {-16384, 25}, {0, 50}, {16384, 153}, {32767, 255}};
  for (const auto& a : axis) {
    SCOPED_TRACE(a.raw);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, a.raw);
    // Y moves opposite to X. -1 - raw stays within 16 bits at both ends, -32768 giving 32767,
    // whereas plain negation of -32768 would not fit.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-1 - a.raw));
    std::vector<Event> events = pump();
    ASSERT_FALSE(events.empty());
    // Two axes moved, so there may be more than one stick event; the last one holds the final
    // position.
    EXPECT_EQ(events.back().kind, EventKind::stick);
    EXPECT_EQ(events.back().x, a.count);
  }
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  EXPECT_EQ(describe(pump()), "stick A 50 255; ");

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_EQ(describe(pump()), "") << "only the south button is the game's button";
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(describe(pump()), "button A down; ");
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  EXPECT_EQ(describe(pump()), "button A up; ");
}

TEST_F(SdlJoystickTest, AControllersDPadWorksAsTheStickWhileHeld) {
  SDL_Joystick* pad = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  pump();
  // The stick is pushed aside first, to show that the D-pad replaces it entirely: D-pad up gives x
  // 50, the centre, and not the stick's 153.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16384);
  EXPECT_EQ(describe(pump()), "stick A 153 50; ");
  const struct {
    SDL_GameControllerButton button;
    const char* events;
  } held[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "stick A 50 0; "},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "stick A 50 255; "},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "stick A 0 50; "},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "stick A 255 50; "},
  };
  for (const auto& h : held) {
    SCOPED_TRACE(h.events);
    SDL_JoystickSetVirtualButton(pad, h.button, 1);
    EXPECT_EQ(describe(pump()), h.events);
    // Let go, the stick has its say again.
    SDL_JoystickSetVirtualButton(pad, h.button, 0);
    EXPECT_EQ(describe(pump()), "stick A 153 50; ");
  }
  // Two at once are a diagonal, as QUIB jumps.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  // Only the end is compared, because the first of the two buttons may be reported as a reading of
  // its own before the diagonal is complete.
  EXPECT_THAT(describe(pump()), ::testing::EndsWith("stick A 0 0; "));
}

TEST_F(SdlJoystickTest, APlainJoysticksHatWorksAsTheStickWhileHeld) {
  // Two axes, one button and one hat. The plug helper makes devices without a hat, so this one is
  // attached by hand and added to plugged for TearDown.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 1, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  plugged.push_back(stick);
  EXPECT_EQ(describe(pump()), "attach A; stick A 50 50; ");
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHTDOWN);
  EXPECT_EQ(describe(pump()), "stick A 255 255; ");
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
  EXPECT_EQ(describe(pump()), "stick A 50 50; ");
}

// A plain joystick becomes a controller by a mapping in the player's file,
// and SDL_GAMECONTROLLERCONFIG, as SDL reads it, outranks the file.
TEST_F(SdlJoystickTest, MappingsComeFromThePlayersFileAndTheEnvironment) {
  const std::string folder = ::testing::TempDir() + "zq-mappings";
  std::filesystem::create_directories(folder + "/zq");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because the setenv below may invalidate the pointer from getenv. Later
  // the pointer is only compared with null.
  const std::string keptConfig = oldConfig != nullptr ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(controllerMappingFile(), folder + "/zq/gamecontrollerdb.txt");

  // The device's identity, known from plugging it in once.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // Room for 32 hexadecimal digits and the terminating zero.
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  SDL_JoystickDetachVirtual(index);
  // Written as the database writes it, without the checksum of the name.
  for (int i = 4; i < 8; ++i) guid[i] = '0';
  pump();

  struct Case {
    std::string file;
    std::string environment;
    int south;  // the device's button that is the game's
  };
  const std::string start = std::string(guid) + ",Test pad,leftx:a0,lefty:a1,";
  // Both cases have button 3 in the file. The second also names button 5 in the environment, and 5
  // must win.
  const std::vector<Case> cases = {
      {start + "a:b3,platform:Linux,", "", 3},
      {start + "a:b3,platform:Linux,", start + "a:b5,", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " / " + c.environment);
    // The stream is a temporary that closes at the end of the statement, so the line is on disk
    // before input.open() runs.
    std::ofstream(folder + "/zq/gamecontrollerdb.txt") << c.file << "\n";
    if (c.environment.empty()) {
      unsetenv("SDL_GAMECONTROLLERCONFIG");
    } else {
      setenv("SDL_GAMECONTROLLERCONFIG", c.environment.c_str(), 1);
    }
    // Opened again in each round, after the file and the environment are set and before the device
    // is plugged in, so that the new mappings are known when it appears.
    input.open();
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 0);
    SDL_Joystick* device = SDL_JoystickOpen(index);
    plugged.push_back(device);
    EXPECT_EQ(describe(pump()), "attach A; stick A 50 50; ");
    // Tries all eight buttons, so the test also fails if a button other than the mapped one
    // reaches the game.
    for (int button = 0; button < 8; ++button) {
      SDL_JoystickSetVirtualButton(device, button, 1);
      EXPECT_EQ(describe(pump()), button == c.south ? "button A down; " : "") << button;
      SDL_JoystickSetVirtualButton(device, button, 0);
      pump();
    }
    detach(plugged.back());
    pump();
  }
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  // The environment belongs to the whole process, so it is put back for the tests that run
  // afterwards.
  if (oldConfig != nullptr) {
    setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  std::filesystem::remove_all(folder);
}

TEST_F(SdlJoystickTest, APlainJoystickUsesItsFirstTwoAxesAndFirstButton) {
  SDL_Joystick* stick = plug(SDL_JOYSTICK_TYPE_UNKNOWN);
  EXPECT_EQ(describe(pump()), "attach A; stick A 50 50; ");
  SDL_JoystickSetVirtualAxis(stick, 0, 32767);
  SDL_JoystickSetVirtualAxis(stick, 1, -32768);
  SDL_JoystickSetVirtualButton(stick, 0, 1);
  // Both axes moved before the pump, yet one stick event is expected, already holding both new
  // positions.
  EXPECT_EQ(describe(pump()), "stick A 255 0; button A down; ");
}

TEST_F(SdlJoystickTest, TheFirstTwoDevicesAreAAndBAndAThirdWaitsForAFreePlace) {
  SDL_Joystick* first = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  SDL_Joystick* second = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  EXPECT_EQ(describe(pump()), "attach A; stick A 50 50; attach B; stick B 50 50; ");
  SDL_Joystick* third = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  // Pressed while the device has no place: nothing is reported now, but the button is still held
  // when the device takes over B below.
  SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(describe(pump()), "");

  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(describe(pump()), "button B down; ");
  detach(second);
  // (SDL may first report the unplugged device's button let go.)
  EXPECT_THAT(describe(pump()),
              ::testing::EndsWith("detach B; attach B; stick B 50 50; button B down; "))
      << "the waiting device takes B, its button already held";
  detach(first);
  // No device is waiting any more, so A stays free until the next one is plugged in. The device in
  // B keeps its place and does not move up.
  EXPECT_EQ(describe(pump()), "detach A; ");
  SDL_Joystick* again = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  EXPECT_EQ(describe(pump()), "attach A; stick A 50 50; ");
  SDL_JoystickSetVirtualButton(again, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(describe(pump()), "button A down; ");
  static_cast<void>(third);
}

}  // namespace
}  // namespace zq::host::sdl
