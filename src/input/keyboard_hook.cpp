#include "input/keyboard_hook.h"

#include "shell/program_state.h"

namespace tasto {

ModifierState modifierState{};
pc::InterruptVector PreviousKeyboardHandler{};

namespace {
bool hook_installed = false;
}

void KeyboardHook(void* /*context*/) {
  pc::Keyboard& keyboard = TheMachine().Keys();
  const std::uint8_t byte = keyboard.ReadPort60();
  ModifierState& m = modifierState;
  switch (byte) {
    case 29:  // Ctrl press
      keyboard.WritePort60(10);
      m.ExtendedPrefix = 0;
      break;
    case 42: m.LeftShift = 1; m.ExtendedPrefix = 0; break;
    case 54: m.RightShift = 1; m.ExtendedPrefix = 0; break;
    case 56:
      if (m.ExtendedPrefix) {
        m.ExtendedPrefix = 0;
        m.RightAlt = 1;
      } else {
        m.LeftAlt = 1;
      }
      break;
    case 170: m.LeftShift = 0; m.ExtendedPrefix = 0; break;
    case 182: m.RightShift = 0; m.ExtendedPrefix = 0; break;
    case 184:
      if (m.ExtendedPrefix) {
        m.ExtendedPrefix = 0;
        m.RightAlt = 0;
      } else {
        m.LeftAlt = 0;
      }
      break;
    case 224: m.ExtendedPrefix = 1; break;
    default:
      m.ExtendedPrefix = 0;
      m.LastScanCode = byte;
      break;
  }
  if (PreviousKeyboardHandler.handler) PreviousKeyboardHandler.handler(PreviousKeyboardHandler.context);
}

void InstallKeyboardHook() {
  pc::Keyboard& keyboard = TheMachine().Keys();
  modifierState = {};
  PreviousKeyboardHandler = keyboard.GetVector();
  keyboard.SetVector({&KeyboardHook, nullptr});
  hook_installed = true;
}

void RestoreKeyboardVector() {
  if (!hook_installed) return;
  TheMachine().Keys().SetVector(PreviousKeyboardHandler);
  hook_installed = false;
}

}  // namespace tasto
