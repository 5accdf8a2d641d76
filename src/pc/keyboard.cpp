/*
 * Turns the bytes a keyboard sends into the characters DOS reads. Interrupt latches a byte for
 * port 60h and calls whatever handler the vector holds; from the start that is BiosHandler, which
 * reads the port back and passes the byte to HandleScanByte. There it changes a shift state or
 * becomes a character and scan code pair that Store puts in a ring buffer, which ReadByte empties.
 * While another handler holds the vector, keys reach the buffer only if that handler calls the
 * BIOS one.
 */
#include "pc/keyboard.h"

#include <cctype>

#include "pc/key_codes.h"

namespace pc {
namespace {

// What the BIOS makes of a key of the main block: the character without and with Shift.
struct CharKey {
  char normal;
  char shifted;
};

// Indexed by make code 0x00..0x39; {0, 0} where the key gives no character.
constexpr CharKey kCharKeys[0x3A] = {
    {0, 0},       {27, 27},     {'1', '!'},   {'2', '@'},   {'3', '#'},   {'4', '$'},
    {'5', '%'},   {'6', '^'},   {'7', '&'},   {'8', '*'},   {'9', '('},   {'0', ')'},
    {'-', '_'},   {'=', '+'},   {8, 8},       {9, 0},       {'q', 'Q'},   {'w', 'W'},
    {'e', 'E'},   {'r', 'R'},   {'t', 'T'},   {'y', 'Y'},   {'u', 'U'},   {'i', 'I'},
    {'o', 'O'},   {'p', 'P'},   {'[', '{'},   {']', '}'},   {13, 13},     {0, 0},
    {'a', 'A'},   {'s', 'S'},   {'d', 'D'},   {'f', 'F'},   {'g', 'G'},   {'h', 'H'},
    {'j', 'J'},   {'k', 'K'},   {'l', 'L'},   {';', ':'},   {'\'', '"'},  {'`', '~'},
    {0, 0},       {'\\', '|'},  {'z', 'Z'},   {'x', 'X'},   {'c', 'C'},   {'v', 'V'},
    {'b', 'B'},   {'n', 'N'},   {'m', 'M'},   {',', '<'},   {'.', '>'},   {'/', '?'},
    {0, 0},       {'*', '*'},   {0, 0},       {' ', ' '},
};

// The table has no entry from 0x3A up, so make must be below that.
bool IsLetterKey(std::uint8_t make) {
  const char c = kCharKeys[make].normal;
  return c >= 'a' && c <= 'z';
}

}  // namespace

Keyboard::Keyboard() : vector_(BiosVector()) {}

// The latch comes first because the handler gets only its context and has to fetch the byte from
// port 60h.
void Keyboard::Interrupt(std::uint8_t byte) {
  port60_ = byte;
  if (vector_.handler) vector_.handler(vector_.context);
}

void Keyboard::BiosHandler(void* context) {
  auto* self = static_cast<Keyboard*>(context);
  self->HandleScanByte(self->ReadPort60());
}

// The free slot follows the waiting keys round the ring: with head_ 14 and count_ 3 it is slot 1.
void Keyboard::Store(std::uint8_t ch, std::uint8_t scan) {
  if (count_ == static_cast<int>(buffer_.size())) return;  // full: the BIOS drops the key
  buffer_[(head_ + count_) % buffer_.size()] = {ch, scan};
  ++count_;
}

// An extended key leaves the ring on the first read, and its scan code waits in pending_scan_,
// which goes out before the next key. An empty buffer also gives 0, so the caller has to ask
// ByteWaiting first.
std::uint8_t Keyboard::ReadByte() {
  if (pending_scan_ != 0) {
    const std::uint8_t scan = pending_scan_;
    pending_scan_ = 0;
    return scan;
  }
  if (count_ == 0) return 0;
  const BiosKey key = buffer_[head_];
  head_ = (head_ + 1) % buffer_.size();
  --count_;
  if (key.ch == 0) pending_scan_ = key.scan;
  return key.ch;
}

// Dropping pending_scan_ too keeps the second half of an extended key from being read as a
// character.
void Keyboard::ClearBuffer() {
  count_ = 0;
  pending_scan_ = 0;
}

void Keyboard::HandleScanByte(std::uint8_t byte) {
  if (byte == kExtendedPrefix) {
    e0_ = true;
    return;
  }
  // The prefix holds for one byte only, so it is cleared before any of the returns below.
  const bool extended = e0_;
  e0_ = false;
  const bool release = byte & kReleaseBit;
  const auto make = static_cast<std::uint8_t>(byte & ~kReleaseBit);

  // Shift states. The fake Shift codes that keyboards send around grey keys (E0 2A, E0 AA,
  // E0 36, E0 B6) do not change them.
  switch (make) {
    case scan::kLeftShift:
      if (!extended) shift_left_ = !release;
      return;
    case scan::kRightShift:
      if (!extended) shift_right_ = !release;
      return;
    case scan::kCtrl:
      ctrl_ = !release;
      return;
    case scan::kAlt:
      alt_ = !release;
      return;
    case scan::kCapsLock:
      if (!release) caps_lock_ = !caps_lock_;
      return;
    default:
      break;
  }
  if (release) return;

  const bool shift = shift_left_ || shift_right_;
  if (extended) {
    if (make == scan::kEnter) return Store(ctrl_ ? 10 : chr::kEnter, make);  // keypad Enter
    if (make == 0x35) return Store('/', make);              // keypad divide
    return Store(0, make);                                  // grey cursor block
  }
  if (make >= 0x3B && make <= 0x44) {  // F1..F10
    // Alt wins over Ctrl, and Ctrl over Shift: Alt+F3 (make 0x3D) stores 0x68 + 2 = 0x6A.
    const std::uint8_t base = alt_ ? 0x68 : ctrl_ ? 0x5E : shift ? 0x54 : 0x3B;
    return Store(0, base + (make - 0x3B));
  }
  if (make == 0x57 || make == 0x58) {  // F11, F12
    const std::uint8_t base = alt_ ? 0x8B : ctrl_ ? 0x89 : shift ? 0x87 : 0x85;
    return Store(0, base + (make - 0x57));
  }
  if (make >= 0x47 && make <= 0x53) {  // keypad, Num Lock off: cursor keys and grey - +
    if (make == 0x4A) return Store('-', make);
    if (make == 0x4E) return Store('+', make);
    return Store(0, make);
  }
  // Keeps the index inside kCharKeys, which ends at 0x39.
  if (make >= 0x3A) return;
  const CharKey key = kCharKeys[make];
  if (alt_) {
    if (IsLetterKey(make)) return Store(0, make);
    // Alt+1 (make 0x02) stores 0x78.
    if (make >= 0x02 && make <= 0x0D) return Store(0, 0x76 + make);  // Alt+1 .. Alt+=
    return;
  }
  if (ctrl_) {
    // Ctrl+C gives 'c' - 'a' + 1 = 3.
    if (IsLetterKey(make)) return Store(static_cast<std::uint8_t>(key.normal - 'a' + 1), make);
    switch (make) {
      case 0x1C: return Store(10, make);
      case 0x0E: return Store(127, make);
      case 0x1A: return Store(27, make);
      case 0x2B: return Store(28, make);
      case 0x1B: return Store(29, make);
      case 0x0C: return Store(31, make);
      case 0x03: return Store(0, 0x03);
      case 0x39: return Store(' ', make);
      default: return;
    }
  }
  if (key.normal == 0) return;
  if (make == scan::kTab && shift) return Store(chr::kExtended, scan::kTab);  // Shift+Tab
  bool upper = shift;
  // Caps Lock reverses Shift for letters alone, so both together give a small letter.
  if (IsLetterKey(make) && caps_lock_) upper = !upper;
  Store(static_cast<std::uint8_t>(upper ? key.shifted : key.normal), make);
}

}  // namespace pc
