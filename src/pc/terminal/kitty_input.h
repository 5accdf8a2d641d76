// The bytes a terminal that speaks the kitty keyboard protocol sends, as events: physical
// keys of the PC keyboard with their press, repeat or release, and the terminal's answers
// to the machine's queries. With the flags the terminal machine pushes (disambiguate, event
// types, alternate keys, all keys as escape codes) every key is an escape code of its own,
// so anything else in the stream (text, unknown or broken sequences, pasted text between
// the bracketed-paste marks) is dropped.
//
// The input is never trusted: a sequence is bounded in length, every number in range, every
// field where the protocol puts it; a read that ends inside a sequence continues with the
// next one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/scan_codes.h"

namespace pc {

enum class KeyAction : std::uint8_t { kPress, kRepeat, kRelease };

struct TerminalEvent {
  enum class Kind : std::uint8_t {
    kKey,               // key, action
    kProtocolFlags,     // the answer to CSI ? u: value = the flags in force
    kModeReport,        // the answer to DECRQM: value = mode, state = 0..4 (1 set, 2 reset)
    kDeviceAttributes,  // the answer to the primary device attributes query (CSI c)
    kTerminalName,      // the answer to XTVERSION (CSI > q): value = 1 when it names kitty
    kFocusIn,
    kFocusOut,
  };
  Kind kind;
  KeyName key{};
  KeyAction action = KeyAction::kPress;
  int value = 0;
  int state = 0;
};

// The PC key a key code of the protocol names (the number of a CSI ... u sequence: the
// base-layout character, or a functional key's private-use number), if the PC has it.
const KeyName* PcKeyOfKittyCode(std::uint32_t code);

class KittyInputParser {
 public:
  // Parses bytes, appending every complete event to events.
  void Feed(std::span<const std::uint8_t> bytes, std::vector<TerminalEvent>& events);
  // Drops a sequence left unfinished (after the terminal was handed back a while).
  void Reset();
  bool InPaste() const { return state_ == State::kPaste; }

  // The longest control sequence kept; longer ones are dropped whole.
  static constexpr std::size_t kMaxSequence = 48;

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,
    kCsi,
    kCsiDrop,  // a broken or overlong CSI sequence: skipped up to its final byte
    kString,   // OSC, APC, PM, SOS: skipped up to ST or BEL
    kStringEscape,
    kDcs,  // DCS: kept (up to kMaxSequence bytes) up to ST
    kDcsEscape,
    kSs3,    // ESC O: one more byte
    kPaste,  // between CSI 200~ and CSI 201~
  };
  void Dispatch(std::uint8_t final_byte, std::vector<TerminalEvent>& events);
  void DispatchDcs(std::vector<TerminalEvent>& events);

  State state_ = State::kGround;
  std::uint8_t sequence_[kMaxSequence];
  std::size_t length_ = 0;
  std::size_t paste_matched_ = 0;  // how much of the paste's end mark has been seen
};

}  // namespace pc
