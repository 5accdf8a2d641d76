/*
 * Turns key presses and releases into scan bytes, with held_ marking the keys whose make went out
 * without a break.
 */
#include "pc/host/held_keys.h"

#include "pc/key_codes.h"

namespace pc {

int ScanBytesOf(const KeyName& key, bool release, std::uint8_t (&out)[2]) {
  int count = 0;
  if (key.extended) out[count++] = kExtendedPrefix;
  out[count++] = release ? Release(key.make) : key.make;
  return count;
}

void HeldKeys::Send(const KeyName& key, bool release) {
  held_[IndexOf(key)] = !release;
  std::uint8_t bytes[2];
  const int count = ScanBytesOf(key, release, bytes);
  for (int i = 0; i < count; ++i) send_(bytes[i]);
}

void HeldKeys::Press(const KeyName& key) { Send(key, false); }

bool HeldKeys::Release(const KeyName& key) {
  if (!Held(key)) return false;
  Send(key, true);
  return true;
}

bool HeldKeys::ReleaseAll() {
  bool any = false;
  // Release stands before any, since || would skip the call once any is true and leave later keys
  // held.
  for (const KeyName& key : AllKeys()) any = Release(key) || any;
  return any;
}

}  // namespace pc
