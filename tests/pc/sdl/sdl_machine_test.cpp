#include "pc/sdl/sdl_machine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The window machine on SDL's off-screen video driver, fed with SDL events as a desktop
// would send them; every byte that reaches interrupt 9 is recorded.
class SdlMachineTest : public ::testing::Test {
 protected:
  static pc::SdlMachine::Options Offscreen() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    return {.program_path = "/tmp/tastopisarz", .allow_headless = true};
  }

  void SetUp() override { machine_.Keys().SetVector({&Record, this}); }

  static void Record(void* self) {
    auto* test = static_cast<SdlMachineTest*>(self);
    test->bytes_.push_back(test->machine_.Keys().ReadPort60());
  }

  void Key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }
  void Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    SDL_PushEvent(&event);
  }
  std::vector<int> Delivered() {
    machine_.Idle();
    std::vector<int> out(bytes_.begin(), bytes_.end());
    bytes_.clear();
    return out;
  }

  pc::SdlMachine machine_{Offscreen()};
  std::vector<std::uint8_t> bytes_;
};

// The rest of what keys send is the Machine contract (sdl_machine_contract_test.cpp).
TEST_F(SdlMachineTest, TheWindowKeepsF11AndKeysThePcLacksSendNothing) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_F11);
  Key(SDL_KEYUP, SDL_SCANCODE_F11);
  Key(SDL_KEYDOWN, SDL_SCANCODE_LGUI);
  Key(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION);
  EXPECT_EQ(Delivered(), std::vector<int>{});
}

TEST_F(SdlMachineTest, WithoutAHandlerClosingTheWindowExitsWithZero) {
  Window(SDL_WINDOWEVENT_CLOSE);
  try {
    machine_.Idle();
    ADD_FAILURE() << "the close request did not end the program";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

// Pushes a key press from SDL's timer thread, ms after it is set.
Uint32 PressSpaceLater(Uint32, void*) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = SDL_SCANCODE_SPACE;
  SDL_PushEvent(&event);
  return 0;
}

TEST_F(SdlMachineTest, AFailureStaysOnScreenUntilAKeyAndSaysSoInTitleAndOnStandardError) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
  machine_.Screen().Write("Blad w pliku TAST.L32");
  // A key already on its way was meant for the program: it must not end the wait.
  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  const std::uint64_t start = machine_.NowMs();
  const SDL_TimerID timer = SDL_AddTimer(300, &PressSpaceLater, nullptr);
  ASSERT_NE(timer, 0) << SDL_GetError();
  ::testing::internal::CaptureStderr();
  try {
    machine_.Fail(1, "Blad w pliku TAST.L32 - za malo linii (3 to minimum).");
    ADD_FAILURE() << "Fail returned";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tastopisarz: Blad w pliku TAST.L32 - za malo linii (3 to minimum).\n");
  // The screen stayed until the key came (SDL's timer counts whole milliseconds of its own).
  EXPECT_GE(machine_.NowMs(), start + 250);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), "Tastopisarz – program zakończył działanie");
}

TEST_F(SdlMachineTest, AFailureEndsAtTheCloseButtonToo) {
  Window(SDL_WINDOWEVENT_CLOSE);
  ::testing::internal::CaptureStderr();
  try {
    machine_.Fail(5, "Runtime error 5");
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 5);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tastopisarz: Runtime error 5\n");
}

TEST(SdlMachineDisplay, TheOffScreenAndDummyDriversAreRefused) {
  for (const char* driver : {"dummy", "offscreen"}) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    try {
      pc::SdlMachine machine({.program_path = "/tmp/tastopisarz"});
      ADD_FAILURE() << "a window on the " << driver << " driver";
    } catch (const pc::SdlMachine::NoDisplay& error) {
      EXPECT_EQ(std::string(error.what()).substr(0, 16), "no display found") << driver;
    }
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

}  // namespace

namespace {

void OffscreenWithAudio(const char* driver) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// The audio subsystem starts with the first tone, once the program waits with its picture
// up, never inside Sound; when no device opens, it is shut down again (nothing of it keeps
// running) and the machine plays on silent.
TEST(SdlMachineSpeaker, AudioStartsWithTheFirstToneOutsideTheKeyPathAndStopsWithoutADevice) {
  for (const bool device : {true, false}) {
    SCOPED_TRACE(device ? "dummy" : "no-such-driver");
    OffscreenWithAudio(device ? "dummy" : "no-such-driver");
    pc::SdlMachine machine({.program_path = "/tmp/tastopisarz", .allow_headless = true});
    machine.DelayMs(300);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no tone yet";
    machine.Sound(440);
    machine.Idle();
    machine.DelayMs(20);  // too short a wait to open a device in
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "opened on the way from a key to its picture";
    machine.NoSound();
    machine.DelayMs(300);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, device);
    machine.Sound(880);
    machine.DelayMs(20);
    machine.NoSound();
    EXPECT_EQ(machine.SpeakerHz(), 0u);
  }
  SDL_ResetHints();
}

// A beep of 10 ms made before any device was open is 441 samples at 44.1 kHz, however late
// the device came up: the disk driver writes what the device played to a file.
TEST(SdlMachineSpeaker, ATenMillisecondBeepIsTenMillisecondsOfSamples) {
  const std::string file = ::testing::TempDir() + "tasto-beep.raw";
  std::remove(file.c_str());
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  OffscreenWithAudio("disk");
  // On a busy machine the program's 10 ms may come out longer; the samples follow the
  // milliseconds the program's tone lasted.
  std::uint64_t tone_ms = 0;
  {
    pc::SdlMachine machine({.program_path = "/tmp/tastopisarz", .allow_headless = true});
    machine.DelayMs(50);
    const std::uint64_t on = machine.NowMs();
    machine.Sound(1000);
    machine.DelayMs(10);
    machine.NoSound();
    tone_ms = machine.NowMs() - on;
    machine.DelayMs(400);  // the device opens in this wait and plays the beep
  }
  unsetenv("SDL_DISKAUDIOFILE");
  SDL_ResetHints();
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "the disk driver wrote nothing";
  std::vector<std::int16_t> samples;
  for (std::int16_t sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);) samples.push_back(sample);
  const auto sounding = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  if (tone_ms == 10)
    EXPECT_EQ(sounding, 441) << "of " << samples.size() << " samples";
  else
    EXPECT_NEAR(sounding, tone_ms * 44.1, 1.0) << tone_ms << " ms, of " << samples.size() << " samples";
  std::remove(file.c_str());
}

}  // namespace
