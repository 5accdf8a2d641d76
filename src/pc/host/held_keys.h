// The keys a back end has pressed for the program, turned into the PC's set-1 bytes. Every
// back end sends its key events through here, so that the keyboard's rules hold alike
// whatever the keys come from:
// - a press and every typematic repeat send the make code ([E0] make);
// - a release sends the break code ([E0] make + 128), and only after a make the program has
//   seen (a key held when the display opened, or let go after the focus went, sends none);
// - when the focus goes (or the machine stands still), every key held is released, since
//   the keys let go meanwhile would never report it.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <utility>

#include "pc/scan_codes.h"

namespace pc {

// The bytes of one key event: [E0] make, or [E0] make + 128 with release. Returns how many
// it wrote to out.
int ScanBytesOf(const KeyName& key, bool release, std::uint8_t (&out)[2]);

class HeldKeys {
 public:
  // send takes each byte (on to interrupt 9, or into a queue).
  explicit HeldKeys(std::function<void(std::uint8_t)> send) : send_(std::move(send)) {}

  // A press or a typematic repeat: the make code.
  void Press(const KeyName& key);
  // The break code when the key's make was sent; returns whether it was.
  bool Release(const KeyName& key);
  // Releases every key held; returns whether any was.
  bool ReleaseAll();
  bool Held(const KeyName& key) const { return held_[IndexOf(key)]; }
  bool AnyHeld() const { return held_.any(); }

 private:
  static int IndexOf(const KeyName& key) { return (key.extended ? 0x80 : 0) | key.make; }
  void Send(const KeyName& key, bool release);

  std::function<void(std::uint8_t)> send_;
  std::bitset<256> held_;  // by extended << 7 | make: makes sent without their break yet
};

}  // namespace pc
