#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DXTimer.h"
#include "platform/Input.h"
#include "TestHelpers.h"

using namespace zendrik;

namespace {

SDL_Event KeyEvent(bool Down, SDL_Keycode Sym, SDL_Scancode Scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event Event{};
  Event.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
  Event.key.keysym.sym = Sym;
  Event.key.keysym.scancode = Scancode;
  return Event;
}

SDL_Event FocusEvent(bool Gained) {
  SDL_Event Event{};
  Event.type = SDL_WINDOWEVENT;
  Event.window.event = Gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return Event;
}

void PumpInto(TDXInput& Input) {
  SDL_Event Event;
  while (SDL_PollEvent(&Event)) Input.HandleEvent(Event);
}

// The key table of the main window: K/J/H/L, arrows and the numeric pad to
// steer, Space and Ctrl to fire, Shift and Enter to switch weapons.
void SetGameKeys(TDXInput& Input) {
  Input.KeyAssigns[isUp] = {'K', VK_UP, VK_NUMPAD0 + 8};
  Input.KeyAssigns[isDown] = {'J', VK_DOWN, VK_NUMPAD0 + 2};
  Input.KeyAssigns[isLeft] = {'H', VK_LEFT, VK_NUMPAD0 + 4};
  Input.KeyAssigns[isRight] = {'L', VK_RIGHT, VK_NUMPAD0 + 6};
  Input.KeyAssigns[isButton1] = {VK_SPACE, VK_CONTROL, 0};
  Input.KeyAssigns[isButton2] = {VK_SHIFT, VK_RETURN, 0};
}

}  // namespace

TEST(InputTest, SDLKeysMapToVirtualKeyCodes) {
  struct TCase {
    SDL_Keycode Sym;
    SDL_Scancode Scancode;
    int Expected;
  };
  const TCase Cases[] = {
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_z, SDL_SCANCODE_Y, 'Z'},  // a German keyboard: the letter, not the place
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
      {SDLK_UP, SDL_SCANCODE_UP, 0x26},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, 0x68},
      {SDLK_UP, SDL_SCANCODE_KP_8, 0x68},  // the pad with Num Lock off is still the pad
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
      {SDLK_F1, SDL_SCANCODE_F1, 0x70},
      {SDLK_F2, SDL_SCANCODE_F2, 0x71},
      {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
      {SDLK_F13, SDL_SCANCODE_F13, 0x7C},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0x13},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0xA0},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0xA3},
      {SDLK_LALT, SDL_SCANCODE_LALT, 0xA4},
      {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
      {0xF6 /* ö */, SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const TCase& C : Cases) {
    SDL_Keysym Key{};
    Key.sym = C.Sym;
    Key.scancode = C.Scancode;
    EXPECT_EQ(VirtualKeyOf(Key), C.Expected) << SDL_GetKeyName(C.Sym);
  }
}

TEST(InputTest, KeyTableBindsUpToThreeKeysPerState) {
  TDXInput Input;
  EXPECT_EQ(Input.KeyAssigns.size(), 36u);
  SetGameKeys(Input);
  Input.HandleEvent(KeyEvent(true, SDLK_h, SDL_SCANCODE_H));
  Input.HandleEvent(KeyEvent(true, SDLK_KP_8, SDL_SCANCODE_KP_8));
  Input.HandleEvent(KeyEvent(true, SDLK_RCTRL, SDL_SCANCODE_RCTRL));  // either Ctrl fires
  Input.Update();
  TDXInputStates Expected;
  Expected.set(isLeft).set(isUp).set(isButton1);
  EXPECT_EQ(Input.States(), Expected);
  EXPECT_TRUE(Input.IsSet(isLeft));
  EXPECT_FALSE(Input.IsSet(isRight));
  Input.HandleEvent(KeyEvent(false, SDLK_h, SDL_SCANCODE_H));
  Input.HandleEvent(KeyEvent(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
  Input.Update();
  Expected.reset(isLeft).set(isButton2);
  EXPECT_EQ(Input.States(), Expected);
  // The table can be rewritten at run time; a key bound to nothing sets nothing.
  Input.KeyAssigns[isButton1] = {'Z', 0, 0};
  Input.KeyAssigns[isButton1 + 8] = {VK_F1 + 1, 0, 0};
  Input.HandleEvent(KeyEvent(true, SDLK_F2, SDL_SCANCODE_F2));
  Input.HandleEvent(KeyEvent(true, SDLK_q, SDL_SCANCODE_Q));
  Input.Update();
  EXPECT_FALSE(Input.IsSet(isButton1));
  EXPECT_TRUE(Input.IsSet(static_cast<TDXInputState>(isButton1 + 8)));
  Input.KeyboardEnabled = false;
  Input.Update();
  EXPECT_TRUE(Input.States().none());
}

TEST(InputTest, NothingWhileTheWindowIsInactive) {
  TDXInput Input;
  SetGameKeys(Input);
  Input.HandleEvent(KeyEvent(true, SDLK_SPACE, SDL_SCANCODE_SPACE));
  Input.HandleEvent(FocusEvent(false));
  EXPECT_FALSE(Input.Active());
  Input.Update();
  EXPECT_TRUE(Input.States().none());
  // Keys pressed elsewhere are not held when the window comes back.
  Input.HandleEvent(KeyEvent(true, SDLK_LEFT, SDL_SCANCODE_LEFT));
  Input.HandleEvent(FocusEvent(true));
  Input.Update();
  EXPECT_TRUE(Input.States().none());
  Input.HandleEvent(KeyEvent(true, SDLK_LEFT, SDL_SCANCODE_LEFT));
  Input.Update();
  EXPECT_TRUE(Input.IsSet(isLeft));
}

TEST(InputTest, GamepadJoinsTheKeyboardAndIsHotPlugged) {
  TDXInput Input;
  SetGameKeys(Input);
  const int Device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(Device, 0) << SDL_GetError();
  PumpInto(Input);
  ASSERT_EQ(Input.ControllerCount(), 1);
  SDL_Joystick* Stick = SDL_JoystickOpen(Device);
  ASSERT_NE(Stick, nullptr);

  struct TCase {
    Sint16 X, Y;
    bool Left, Right, Up, Down;
  };
  // 50 of 1000 is the dead zone: 1638 of 32767 is exactly on its edge.
  const TCase Cases[] = {
      {0, 0, false, false, false, false},        {1638, -1638, false, false, false, false},
      {1700, 0, false, true, false, false},      {-1700, 0, true, false, false, false},
      {0, -32768, false, false, true, false},    {0, 32767, false, false, false, true},
      {-20000, 20000, true, false, false, true},
  };
  for (const TCase& C : Cases) {
    SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTX, C.X);
    SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTY, C.Y);
    Input.Update();
    EXPECT_EQ(Input.IsSet(isLeft), C.Left) << C.X << "," << C.Y;
    EXPECT_EQ(Input.IsSet(isRight), C.Right) << C.X << "," << C.Y;
    EXPECT_EQ(Input.IsSet(isUp), C.Up) << C.X << "," << C.Y;
    EXPECT_EQ(Input.IsSet(isDown), C.Down) << C.X << "," << C.Y;
  }
  SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(Stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  // The union: the pad's d-pad and face buttons with the keyboard's keys.
  SDL_JoystickSetVirtualButton(Stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  SDL_JoystickSetVirtualButton(Stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(Stick, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualButton(Stick, SDL_CONTROLLER_BUTTON_START, 1);
  Input.HandleEvent(KeyEvent(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT));
  Input.Update();
  TDXInputStates Expected;
  Expected.set(isUp).set(isRight).set(isButton1).set(isButton2).set(isButton1 + 6);
  EXPECT_EQ(Input.States(), Expected);
  // Inactive: not even the pad counts.
  Input.SetActive(false);
  Input.Update();
  EXPECT_TRUE(Input.States().none());
  Input.SetActive(true);
  Input.JoystickEnabled = false;
  Input.Update();
  EXPECT_TRUE(Input.States().none());  // the keys were forgotten on deactivation
  Input.JoystickEnabled = true;

  SDL_JoystickClose(Stick);
  SDL_JoystickDetachVirtual(Device);
  PumpInto(Input);
  EXPECT_EQ(Input.ControllerCount(), 0);
  Input.Update();
  EXPECT_TRUE(Input.States().none());
}

TEST(FrameTimerTest, LagCountAndFrameRateOnTheManualClock) {
  TManualClock Clock(5000);
  TTimerQueue Queue(Clock);
  TDXTimer Timer(Queue);
  std::vector<int> Lags;
  Timer.OnTimer = [&](TObject* Sender, int Lag) {
    EXPECT_EQ(Sender, &Timer);
    Lags.push_back(Lag);
  };
  EXPECT_EQ(Timer.Interval(), 10);
  Queue.RunUntil(Clock, 5100);
  EXPECT_TRUE(Lags.empty());  // not enabled
  Timer.SetEnabled(true);
  Queue.RunUntil(Clock, 5130);
  EXPECT_EQ(Lags, (std::vector<int>{1, 1, 1}));
  // The loop was away for 47 ms: one tick with the whole intervals missed.
  Clock.Advance(47);
  Queue.Pump();
  EXPECT_EQ(Lags.back(), 4);
  EXPECT_EQ(Lags.size(), 4u);
  // The next tick is one interval on, the 7 ms left over are not carried.
  Queue.RunUntil(Clock, Clock.NowMs() + 10);
  EXPECT_EQ(Lags.back(), 1);
  EXPECT_EQ(Timer.FrameRate(), 0);  // not yet a second
  // The first measurement comes with the first tick a second after the
  // start: 97 ticks in 1007 ms.
  Queue.RunUntil(Clock, 6110);
  EXPECT_EQ(Timer.FrameRate(), 96);
  const size_t Before = Lags.size();
  Queue.RunUntil(Clock, 7110);
  EXPECT_EQ(Lags.size() - Before, 100u);
  EXPECT_EQ(Timer.FrameRate(), 100);
  // A slower interval: 40 ms gives 25 frames a second.
  Timer.SetInterval(40);
  Queue.RunUntil(Clock, 8200);
  EXPECT_EQ(Timer.FrameRate(), 25);
  EXPECT_EQ(Lags.back(), 1);
  // Inactive window: no ticks; on return the lag covers the time away.
  Timer.SetWindowActive(false);
  const size_t Count = Lags.size();
  Queue.RunUntil(Clock, 8400);
  EXPECT_EQ(Lags.size(), Count);
  Timer.SetWindowActive(true);
  Queue.RunUntil(Clock, 8440);
  EXPECT_EQ(Lags.back(), 6);  // from the tick at 8190 to the one at 8430
  Timer.SetEnabled(false);
  Queue.RunUntil(Clock, 9000);
  EXPECT_EQ(Queue.ActiveCount(), 0u);
}

TEST(FrameTimerTest, ALateTickPushesTheNextOneAWholeIntervalOn) {
  TManualClock Clock(1000);
  TTimerQueue Queue(Clock);
  TDXTimer Timer(Queue);
  std::vector<uint64_t> Ticks;
  std::vector<int> Lags;
  Timer.OnTimer = [&](TObject*, int Lag) {
    Ticks.push_back(Clock.NowMs());
    Lags.push_back(Lag);
  };
  Timer.SetEnabled(true);
  for (uint64_t At : {1010, 1025, 1030, 1034, 1035}) {
    Clock.SetNow(At);
    Queue.Pump();
  }
  EXPECT_EQ(Ticks, (std::vector<uint64_t>{1010, 1025, 1035}));
  EXPECT_EQ(Lags, (std::vector<int>{1, 1, 1}));
}

// A joystick SDL has no mapping for, and a mapping line that makes it a
// controller.
struct TUnmappedStick {
  TUnmappedStick() {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    Device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    char Text[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(Device), Text, sizeof Text);
    // As gamecontrollerdb.txt writes GUIDs: without the name's checksum.
    Guid = std::string(Text).replace(4, 4, "0000");
  }
  ~TUnmappedStick() {
    SDL_JoystickDetachVirtual(Device);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  std::string Mapping() const {
    return Guid + ",Test Pad,a:b0,b:b1,start:b2,back:b3,leftx:a0,lefty:a1,platform:Linux,";
  }
  bool Known() const {
    char* Found = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(Guid.c_str()));
    SDL_free(Found);
    return Found != nullptr;
  }
  int Device = -1;
  std::string Guid;
};

TEST(ControllerMappingsTest, AFileInTheHomeFolderMakesAJoystickAController) {
  TDXInput Input;
  TUnmappedStick Stick;
  ASSERT_GE(Stick.Device, 0) << SDL_GetError();
  PumpInto(Input);
  ASSERT_FALSE(Stick.Known());
  ASSERT_EQ(Input.ControllerCount(), 0);

  zendrik::test::TTempDir Home;
  std::ofstream(Home.Path("gamecontrollerdb.txt"))
      << "# Game Controller DB for SDL\n"
      << "03000000ffffffffffffffffffffffff,Elsewhere,a:b0,platform:Windows,\n"
      << Stick.Mapping() << "\n";
  EXPECT_EQ(Input.AddMappingsFromFile(Home.Path("gamecontrollerdb.txt")), 1);
  EXPECT_TRUE(Stick.Known());
  EXPECT_EQ(Input.ControllerCount(), 1);
}

TEST(ControllerMappingsTest, DamagedOrUnreadableFilesAddNothing) {
  TDXInput Input;
  TUnmappedStick Stick;
  zendrik::test::TTempDir Home;
  std::ofstream(Home.Path("damaged.txt"), std::ios::binary)
      << std::string("\0\x89PNG\r\n", 7) << "not,a,mapping\n"
      << "garbage platform:Linux,\n" << Stick.Guid << ",cut off\n";
  EXPECT_EQ(Input.AddMappingsFromFile(Home.Path("damaged.txt")), 0);
  EXPECT_FALSE(Stick.Known());
  // A folder where the file should be, and no file at all.
  std::filesystem::create_directory(Home.Path("folder"));
  for (const char* Name : {"folder", "missing.txt"}) {
    const std::string Error =
        zendrik::test::ErrorOf([&] { Input.AddMappingsFromFile(Home.Path(Name)); });
    EXPECT_NE(Error.find(Name), std::string::npos) << Error;
  }
  EXPECT_EQ(Input.ControllerCount(), 0);
}

TEST(ControllerMappingsTest, SDLReadsTheEnvironmentsMappingsAtStart) {
  // SDL reads the variable once, when its joystick system starts: the
  // stick's GUID is learnt first, with the system stopped again after.
  std::string Mapping;
  {
    TUnmappedStick Probe;
    Mapping = Probe.Mapping();
  }
  setenv("SDL_GAMECONTROLLERCONFIG", Mapping.c_str(), 1);
  TDXInput Input;
  TUnmappedStick Stick;
  PumpInto(Input);
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  EXPECT_TRUE(Stick.Known());
  EXPECT_EQ(Input.ControllerCount(), 1);
}
