/*
 * Follows the keyboard byte by byte: it keeps the state of Shift and Alt by side, a bit map of the
 * other keys held down and a ring of fresh presses, then passes control to the handler that was
 * there before. The state lives in the run, which the hook receives as its context, and has to
 * last between calls because an extended key arrives as two bytes.
 */
#include "input/keyboard_hook.h"

#include "pc/key_codes.h"
#include "run/run_state.h"

namespace tasto {

void KeyboardHook(void* context) {
  RunState& run = *static_cast<RunState*>(context);
  pc::Keyboard& keyboard = run.machine.Keys();
  const std::uint8_t byte = keyboard.ReadPort60();
  ModifierState& m = run.modifierState;
  // The BIOS is handed this byte in place of the Ctrl press.
  constexpr std::uint8_t kCtrlPressStandIn = 10;
  switch (byte) {
    case pc::scan::kCtrl:
      keyboard.WritePort60(kCtrlPressStandIn);
      m.ExtendedPrefix = 0;
      break;
    case pc::scan::kLeftShift: m.LeftShift = 1; m.ExtendedPrefix = 0; break;
    case pc::scan::kRightShift: m.RightShift = 1; m.ExtendedPrefix = 0; break;
    case pc::scan::kAlt:
      // Both Alt keys send the same code; the right one has the prefix before it. The flag is used
      // up here, so it applies to one following byte only.
      if (m.ExtendedPrefix) {
        m.ExtendedPrefix = 0;
        m.RightAlt = 1;
      } else {
        m.LeftAlt = 1;
      }
      break;
    case pc::Release(pc::scan::kLeftShift): m.LeftShift = 0; m.ExtendedPrefix = 0; break;
    case pc::Release(pc::scan::kRightShift): m.RightShift = 0; m.ExtendedPrefix = 0; break;
    case pc::Release(pc::scan::kAlt):
      if (m.ExtendedPrefix) {
        m.ExtendedPrefix = 0;
        m.RightAlt = 0;
      } else {
        m.LeftAlt = 0;
      }
      break;
    case pc::kExtendedPrefix: m.ExtendedPrefix = 1; break;
    default: {
      m.ExtendedPrefix = 0;
      // Keeps releases as well as presses, with the release bit still in the byte.
      m.LastScanCode = byte;
      const std::uint8_t code = byte & static_cast<std::uint8_t>(~pc::kReleaseBit);
      const std::uint8_t bit = static_cast<std::uint8_t>(1u << (code % 8));
      // One bit a key: code 30 is bit 6 of byte 3.
      std::uint8_t& down = m.KeysDown[code / 8];
      if (byte & pc::kReleaseBit) {
        down = static_cast<std::uint8_t>(down & ~bit);
      } else if (!(down & bit)) {
        down = static_cast<std::uint8_t>(down | bit);
        // The slot is the running count modulo the size, so a full ring overwrites its oldest
        // press. Shift and Alt are stored as they stood at that moment.
        m.FreshPressQueue[m.FreshPresses % kFreshPressSlots] = {byte,      m.LeftShift, m.RightShift,
                                                                m.LeftAlt, m.RightAlt,  run.machine.NowMs()};
        ++m.FreshPresses;
      }
      break;
    }
  }
  const pc::InterruptVector& previous = run.previousKeyboardHandler;
  if (previous.handler) previous.handler(previous.context);
}

// The old vector must be read before the new one is set, or the hook would call itself. For the
// same reason it is to be installed once.
void InstallKeyboardHook() {
  RunState& run = TheRun();
  pc::Keyboard& keyboard = run.machine.Keys();
  run.modifierState = {};
  run.previousKeyboardHandler = keyboard.GetVector();
  keyboard.SetVector({&KeyboardHook, &run});
  run.keyboardHookInstalled = true;
}

}  // namespace tasto
