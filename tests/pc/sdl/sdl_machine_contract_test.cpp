// The Machine contract on the window machine, on SDL's dummy video driver (and its dummy
// audio driver), fed with SDL events as a desktop would send them.
#include <SDL.h>

#include <map>
#include <memory>
#include <vector>

#include "pc/machine_contract.h"
#include "pc/sdl/sdl_machine.h"

namespace {

// Adapts the window machine to the typed contract suite. Key, FocusLost and RequestClose only
// queue SDL events; Settle runs Idle so the machine takes them in. PressLater queues its event
// from a timer instead, so a key can arrive while the machine is already waiting.
class SdlDriver {
 public:
  static constexpr bool kKeyboardRules = true, kCloseRequests = true, kSpeakerDevice = true;

  SdlDriver() {
    // The drivers must be chosen before the machine is constructed, since SDL reads these hints
    // when a subsystem starts. Override priority lets them win over environment variables.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    machine_ = std::make_unique<pc::SdlMachine>(
        pc::SdlMachine::Options{.program_path = "/tmp/tastopisarz", .allow_headless = true});
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) std::abort();
  }
  ~SdlDriver() {
    // Pending timers hold raw pointers to events in later_, so they are cancelled before the
    // members are destroyed.
    for (const SDL_TimerID timer : timers_) SDL_RemoveTimer(timer);
    machine_.reset();
  }

  pc::Machine& Machine() { return *machine_; }
  void Key(std::string_view name, contract::KeyAction action) {
    SDL_Event event = KeyEvent(name, action != contract::KeyAction::kRelease);
    // A repeat is a key-down event with this flag set; kRepeat is not kRelease, so KeyEvent has
    // already made it a press.
    event.key.repeat = action == contract::KeyAction::kRepeat;
    SDL_PushEvent(&event);
  }
  void PressLater(std::uint64_t ms, std::string_view name) {
    // Each event has its own allocation: the timer keeps its address, which must survive later_
    // growing.
    later_.push_back(std::make_unique<SDL_Event>(KeyEvent(name, true)));
    timers_.push_back(SDL_AddTimer(static_cast<Uint32>(ms), &Push, later_.back().get()));
  }
  void FocusLost() { Window(SDL_WINDOWEVENT_FOCUS_LOST); }
  void RequestClose() { Window(SDL_WINDOWEVENT_CLOSE); }
  void Settle() { machine_->Idle(); }

 private:
  static SDL_Event KeyEvent(std::string_view name, bool down) {
    static const std::map<std::string_view, SDL_Scancode> kScancodes = {
        {"a", SDL_SCANCODE_A},           {"Space", SDL_SCANCODE_SPACE}, {"LShift", SDL_SCANCODE_LSHIFT},
        {"RShift", SDL_SCANCODE_RSHIFT}, {"RAlt", SDL_SCANCODE_RALT},   {"Up", SDL_SCANCODE_UP}};
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A name missing from the map throws here instead of sending a wrong key.
    event.key.keysym.scancode = kScancodes.at(name);
    return event;
  }
  static Uint32 Push(Uint32, void* event) {
    SDL_PushEvent(static_cast<SDL_Event*>(event));
    // Zero tells SDL not to run the timer again, so each PressLater gives one press.
    return 0;
  }
  static void Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    SDL_PushEvent(&event);
  }

  std::unique_ptr<pc::SdlMachine> machine_;
  std::vector<std::unique_ptr<SDL_Event>> later_;
  std::vector<SDL_TimerID> timers_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Window, MachineContract, SdlDriver);
}  // namespace contract
