// The Machine contract on the scripted machine: its keys come from the script, on its
// virtual clock.
#include "pc/scripted/scripted_machine.h"
#include "pc/machine_contract.h"

namespace {

class ScriptedDriver {
 public:
  static constexpr bool kKeyboardRules = false, kCloseRequests = false, kSpeakerDevice = false;

  ScriptedDriver() { machine_.SetPace(0); }
  pc::Machine& Machine() { return machine_; }
  void Key(std::string_view name, contract::KeyAction action) {
    AtNow();
    EXPECT_TRUE(action == contract::KeyAction::kRelease ? machine_.Up(name) : machine_.Down(name)) << name;
  }
  void PressLater(std::uint64_t ms, std::string_view name) {
    AtNow();
    machine_.Wait(ms);
    machine_.Down(name);
  }
  void FocusLost() {}
  void RequestClose() {}
  void Settle() { machine_.Idle(); }

 private:
  // The script's cursor where the machine's clock is.
  void AtNow() {
    if (machine_.NowMs() > machine_.CursorMs()) machine_.Wait(machine_.NowMs() - machine_.CursorMs());
  }
  pc::ScriptedMachine machine_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Scripted, MachineContract, ScriptedDriver);
}  // namespace contract
