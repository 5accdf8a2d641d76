// What every pc::Machine promises the program, checked alike for each back end: a typed test
// suite that a back end's test program instantiates with a driver of its own, which brings
// input in the back end's own way (SDL events, the terminal's escape codes, a script):
//
//   struct Driver {
//     // The held-key rules (a break only after its make, all keys let go when the focus
//     // goes) and close requests: a back end with a real keyboard and display has them; the
//     // scripted machine sends exactly what its script says.
//     static constexpr bool kKeyboardRules, kCloseRequests;
//     // The speaker's device, when the back end opens one, is let go after a tone in any wait.
//     static constexpr bool kSpeakerDevice;
//     pc::Machine& Machine();
//     void Key(std::string_view name, KeyAction action);    // names of pc/scan_codes.h
//     void PressLater(std::uint64_t ms, std::string_view name);  // from another thread
//     void FocusLost();
//     void RequestClose();
//     void Settle();  // until the input sent so far has come in (interrupts may come in)
//   };
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_codes.h"
#include "pc/machine.h"

namespace contract {

enum class KeyAction { kPress, kRepeat, kRelease };

// The threads of this process (the speaker's device runs one).
inline int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

template <class Driver>
class MachineContract : public ::testing::Test {
 protected:
  void SetUp() override { M().Keys().SetVector({&Record, this}); }

  pc::Machine& M() { return driver_.Machine(); }
  // Every byte that reaches interrupt 9, then on to the BIOS handler as usual.
  static void Record(void* self) {
    auto* test = static_cast<MachineContract*>(self);
    pc::Keyboard& keys = test->M().Keys();
    test->bytes_.push_back(keys.ReadPort60());
    const pc::InterruptVector bios = keys.BiosVector();
    bios.handler(bios.context);
  }
  std::vector<int> Delivered() {
    driver_.Settle();
    std::vector<int> out;
    out.swap(bytes_);
    return out;
  }

  Driver driver_;
  std::vector<int> bytes_;
};

TYPED_TEST_SUITE_P(MachineContract);

TYPED_TEST_P(MachineContract, KeysArriveAsTheirSetOneBytesRepeatsAsMakes) {
  this->driver_.Key("LShift", KeyAction::kPress);
  this->driver_.Key("RAlt", KeyAction::kPress);
  this->driver_.Key("RAlt", KeyAction::kRepeat);
  this->driver_.Key("RAlt", KeyAction::kRelease);
  this->driver_.Key("LShift", KeyAction::kRelease);
  this->driver_.Key("Up", KeyAction::kPress);
  this->driver_.Key("Up", KeyAction::kRelease);
  EXPECT_EQ(this->Delivered(),
            (std::vector<int>{0x2A, 0xE0, 0x38, 0xE0, 0x38, 0xE0, 0xB8, 0xAA, 0xE0, 0x48, 0xE0, 0xC8}));
}

TYPED_TEST_P(MachineContract, ABreakComesOnlyAfterItsMake) {
  if (!TypeParam::kKeyboardRules) GTEST_SKIP() << "the script sends what it says";
  this->driver_.Key("a", KeyAction::kRelease);  // held before the display had the focus
  this->driver_.Key("Space", KeyAction::kPress);
  this->driver_.Key("Space", KeyAction::kRelease);
  this->driver_.Key("Space", KeyAction::kRelease);
  EXPECT_EQ(this->Delivered(), (std::vector<int>{0x39, 0xB9}));
}

TYPED_TEST_P(MachineContract, LosingTheFocusLetsGoOfTheHeldKeys) {
  if (!TypeParam::kKeyboardRules) GTEST_SKIP() << "the script has no focus";
  this->driver_.Key("RShift", KeyAction::kPress);
  this->driver_.Key("Up", KeyAction::kPress);
  this->driver_.FocusLost();
  this->driver_.Key("RShift", KeyAction::kRelease);  // after the focus came back: already sent
  const std::vector<int> bytes = this->Delivered();
  ASSERT_EQ(bytes.size(), 6u);
  EXPECT_EQ((std::vector<int>(bytes.begin(), bytes.begin() + 3)), (std::vector<int>{0x36, 0xE0, 0x48}));
  const std::vector<int> breaks(bytes.begin() + 3, bytes.end());  // in either order
  EXPECT_TRUE(breaks == (std::vector<int>{0xB6, 0xE0, 0xC8}) || breaks == (std::vector<int>{0xE0, 0xC8, 0xB6}));
}

TYPED_TEST_P(MachineContract, ACloseRequestRunsTheHandlerOnceOrExitsWithZero) {
  if (!TypeParam::kCloseRequests) GTEST_SKIP() << "nothing to close";
  int closes = 0;
  this->M().SetCloseRequestHandler([&] { ++closes; });
  this->driver_.RequestClose();
  this->driver_.RequestClose();
  this->driver_.Settle();
  this->M().Idle();
  EXPECT_EQ(closes, 1);
}

TYPED_TEST_P(MachineContract, WaitsSleepToTheirDeadlineAndWakeForAKey) {
  pc::Machine& m = this->M();
  const std::uint64_t start = m.NowMs();
  EXPECT_FALSE(m.WaitUntil(start + 60, [] { return false; }));
  EXPECT_GE(m.NowMs(), start + 60);
  m.Halt(m.NowMs() + 20);
  EXPECT_GE(m.NowMs(), start + 80);
  this->driver_.PressLater(100, "a");
  const std::uint64_t before = m.NowMs();
  EXPECT_EQ(m.ReadKey(), 'a');
  EXPECT_GE(m.NowMs(), before + 90);
  EXPECT_LT(m.NowMs(), before + 1000);
  EXPECT_FALSE(m.KeyPressed());
}

TYPED_TEST_P(MachineContract, DelaysAddUpAndOneAfterAKeyWaitLastsItsLength) {
  pc::Machine& m = this->M();
  std::uint64_t start = m.NowMs();
  for (int i = 0; i < 20; ++i) m.DelayMs(1);
  EXPECT_GE(m.NowMs(), start + 20);
  EXPECT_LT(m.NowMs(), start + 200);
  // A key just after a delay's end, then a 5 ms tone: the tone's delay starts at the key.
  this->driver_.PressLater(21, "a");
  m.DelayMs(20);
  ASSERT_TRUE(m.WaitUntil(m.NowMs() + 2000, [&] { return m.Keys().ByteWaiting(); }));
  start = m.NowMs();
  m.Sound(2000);
  EXPECT_EQ(m.SpeakerHz(), 2000u);
  m.DelayMs(5);
  m.NoSound();
  EXPECT_GE(m.NowMs(), start + 5);
  EXPECT_EQ(m.SpeakerHz(), 0u);
}

TYPED_TEST_P(MachineContract, AFailureEndsWithItsCodeAndMessage) {
  pc::Machine& m = this->M();
  this->driver_.PressLater(50, "Space");  // the answer to a back end that shows the failure
  ::testing::internal::CaptureStderr();
  try {
    m.Fail(3, "Runtime error 3");
    ADD_FAILURE() << "Fail returned";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(said.empty() || said == "tastopisarz: Runtime error 3\n") << said;
  EXPECT_EQ(m.FailureMessage(), "Runtime error 3");
  try {
    m.Exit(0);
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

TYPED_TEST_P(MachineContract, TheSpeakersDeviceIsLetGoSoonAfterATone) {
  if (!TypeParam::kSpeakerDevice) GTEST_SKIP() << "no audio device";
  pc::Machine& m = this->M();
  // A wait without a deadline (the program waits for a key): the device still goes, soon
  // after the tone, before a key 6 s later ends the wait if it does not (sent by a thread
  // that is there before the count is taken). How soon is the benchmarks' figure; here only
  // that it goes on its own, which a loaded machine delays but never prevents.
  this->driver_.PressLater(6000, "a");
  const int idle = ThreadCount();
  m.Sound(1000);
  m.DelayMs(300);  // long enough a wait to open the device in
  m.NoSound();
  ASSERT_GT(ThreadCount(), idle) << "no audio thread came up";
  const std::uint64_t start = m.NowMs();
  m.WaitUntil(pc::kNoDeadline, [&] { return ThreadCount() <= idle || m.Keys().ByteWaiting(); });
  EXPECT_LE(ThreadCount(), idle);
  EXPECT_FALSE(m.Keys().ByteWaiting()) << "only the key ended the wait, after " << m.NowMs() - start << " ms";
}

REGISTER_TYPED_TEST_SUITE_P(MachineContract, KeysArriveAsTheirSetOneBytesRepeatsAsMakes, ABreakComesOnlyAfterItsMake,
                            LosingTheFocusLetsGoOfTheHeldKeys, ACloseRequestRunsTheHandlerOnceOrExitsWithZero,
                            WaitsSleepToTheirDeadlineAndWakeForAKey, DelaysAddUpAndOneAfterAKeyWaitLastsItsLength,
                            AFailureEndsWithItsCodeAndMessage, TheSpeakersDeviceIsLetGoSoonAfterATone);

}  // namespace contract
