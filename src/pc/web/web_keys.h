// The keyboard of a web page: physical keys as the browser names them (KeyboardEvent.code,
// which does not depend on the keyboard layout) turned into the PC's set-1 bytes through
// the one key table of pc/scan_codes.h.
//
// Browsers on Windows report the right Alt of Polish and other layouts (AltGr) as a left
// Ctrl press followed at once by the right Alt press, both stamped with the same moment.
// That left Ctrl was never pressed: it is dropped, so that right Alt + A is right Alt alone.
// A left Ctrl press is therefore held back until the next key event shows whether it was
// real, or until kAltGrWindowMs have passed without one.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "pc/host/held_keys.h"
#include "pc/scan_codes.h"

namespace pc {

// The PC key of a KeyboardEvent.code, or nothing for keys the program does not take (F11,
// left to the browser for full screen as the window keeps it, and keys the PC lacks).
std::optional<KeyName> PcKeyOfCode(std::string_view code);

class WebKeyboard {
 public:
  WebKeyboard();
  WebKeyboard(const WebKeyboard&) = delete;
  WebKeyboard& operator=(const WebKeyboard&) = delete;

  // How long a left Ctrl press waits for the right Alt press that would make it AltGr's.
  static constexpr double kAltGrWindowMs = 50;
  // Two events this close (in the browser's event time) are one key's doing.
  static constexpr double kSameMomentMs = 0.5;

  // One key event; time_ms is the event's timeStamp. Returns whether the program takes the
  // key (the page then keeps it from the browser).
  bool Event(std::string_view code, bool down, bool repeat, double time_ms);
  // The page lost the focus: keys let go meanwhile never report their release, so every key
  // still held is released now (a held-back left Ctrl press is forgotten).
  void ReleaseAll();
  // Sends a held-back left Ctrl press once its window has passed by now_ms.
  void Settle(double now_ms);
  // When a held-back left Ctrl press will be sent if nothing comes first.
  std::optional<double> SettleDueMs() const;

  // The set-1 bytes made so far, oldest first.
  std::deque<std::uint8_t>& Bytes() { return bytes_; }

 private:
  void Send(const KeyName& key, bool release);
  // Sends the held-back left Ctrl press.
  void LetGoOfHeldCtrl();

  std::deque<std::uint8_t> bytes_;
  HeldKeys held_;
  std::optional<double> held_ctrl_ms_;
};

}  // namespace pc
