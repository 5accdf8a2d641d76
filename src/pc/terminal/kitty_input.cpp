#include "pc/terminal/kitty_input.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace pc {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBel = 0x07;

// Key codes of CSI ... u: the base-layout characters of the typing keys and the protocol's
// numbers of the functional keys, by their names in pc/scan_codes.h.
struct KittyKey {
  std::uint32_t code;
  std::string_view name;
};
constexpr KittyKey kKittyKeys[] = {
    {27, "Esc"}, {13, "Enter"}, {9, "Tab"}, {127, "Backspace"}, {8, "Backspace"}, {32, "Space"},
    {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'5', "5"}, {'6', "6"}, {'7', "7"},
    {'8', "8"}, {'9', "9"}, {'0', "0"}, {'-', "-"}, {'=', "="}, {'[', "["}, {']', "]"},
    {';', ";"}, {'\'', "'"}, {'`', "`"}, {'\\', "\\"}, {',', ","}, {'.', "."}, {'/', "/"},
    {'a', "a"}, {'b', "b"}, {'c', "c"}, {'d', "d"}, {'e', "e"}, {'f', "f"}, {'g', "g"},
    {'h', "h"}, {'i', "i"}, {'j', "j"}, {'k', "k"}, {'l', "l"}, {'m', "m"}, {'n', "n"},
    {'o', "o"}, {'p', "p"}, {'q', "q"}, {'r', "r"}, {'s', "s"}, {'t', "t"}, {'u', "u"},
    {'v', "v"}, {'w', "w"}, {'x', "x"}, {'y', "y"}, {'z', "z"},
    {57358, "CapsLock"},
    // The keypad: with Num Lock on or off, the same physical keys.
    {57399, "Kp0"}, {57400, "Kp1"}, {57401, "Kp2"}, {57402, "Kp3"}, {57403, "Kp4"},
    {57404, "Kp5"}, {57405, "Kp6"}, {57406, "Kp7"}, {57407, "Kp8"}, {57408, "Kp9"},
    {57409, "KpPeriod"}, {57410, "KpDivide"}, {57411, "KpMultiply"}, {57412, "KpMinus"},
    {57413, "KpPlus"}, {57414, "KpEnter"}, {57417, "Kp4"}, {57418, "Kp6"}, {57419, "Kp8"},
    {57420, "Kp2"}, {57421, "Kp9"}, {57422, "Kp3"}, {57423, "Kp7"}, {57424, "Kp1"},
    {57425, "Kp0"}, {57426, "KpPeriod"}, {57427, "Kp5"},
    // The modifiers, each side its own key. The right Alt of a layout with AltGr arrives
    // as the third-level shift.
    {57441, "LShift"}, {57442, "LCtrl"}, {57443, "LAlt"}, {57447, "RShift"}, {57448, "RCtrl"},
    {57449, "RAlt"}, {57453, "RAlt"},
};

// CSI number ~ keys.
constexpr KittyKey kTildeKeys[] = {
    {2, "Ins"}, {3, "Del"}, {5, "PgUp"}, {6, "PgDn"}, {1, "Home"}, {7, "Home"}, {4, "End"},
    {8, "End"}, {11, "F1"}, {12, "F2"}, {13, "F3"}, {14, "F4"}, {15, "F5"}, {17, "F6"},
    {18, "F7"}, {19, "F8"}, {20, "F9"}, {21, "F10"}, {23, "F11"}, {24, "F12"}, {57427, "Kp5"},
};

// CSI 1 ; modifiers letter keys.
constexpr KittyKey kLetterKeys[] = {
    {'A', "Up"}, {'B', "Down"}, {'C', "Right"}, {'D', "Left"}, {'E', "Kp5"}, {'H', "Home"},
    {'F', "End"}, {'P', "F1"}, {'Q', "F2"}, {'R', "F3"}, {'S', "F4"},
};

const KeyName* FindIn(std::span<const KittyKey> table, std::uint32_t code) {
  for (const KittyKey& key : table)
    if (key.code == code) {
      const std::span<const KeyName> all = AllKeys();
      for (const KeyName& known : all)
        if (known.name == key.name) return &known;
      std::abort();  // a name missing from pc/scan_codes.cpp
    }
  return nullptr;
}

// The parameters of a CSI sequence: up to four fields separated by ';', each of up to four
// sub-fields separated by ':', each a decimal number or empty (-1).
struct Parameters {
  static constexpr int kFields = 4;
  static constexpr int kSubfields = 4;
  std::uint8_t marker = 0;        // '<', '=', '>', '?' or 0
  std::uint8_t intermediate = 0;  // one byte 0x20..0x2F or 0
  int fields = 0;
  std::array<std::array<std::int32_t, kSubfields>, kFields> value{};
  std::array<int, kFields> subfields{};

  std::int32_t At(int field, int sub = 0) const {
    return field < fields && sub < subfields[field] ? value[field][sub] : -1;
  }
};

std::optional<Parameters> ParseParameters(std::span<const std::uint8_t> bytes) {
  Parameters p;
  std::size_t i = 0;
  if (i < bytes.size() && bytes[i] >= '<' && bytes[i] <= '?') p.marker = bytes[i++];
  std::size_t end = bytes.size();
  if (end > i && bytes[end - 1] >= 0x20 && bytes[end - 1] <= 0x2F) p.intermediate = bytes[--end];
  if (i == end) return p;  // no fields at all
  p.fields = 1;
  p.subfields[0] = 1;
  p.value[0][0] = -1;
  int digits = 0;
  for (; i < end; ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      if (++digits > 7) return std::nullopt;
      std::int32_t& v = p.value[p.fields - 1][p.subfields[p.fields - 1] - 1];
      v = (v < 0 ? 0 : v * 10) + (b - '0');
    } else if (b == ':') {
      int& subs = p.subfields[p.fields - 1];
      if (subs == Parameters::kSubfields) return std::nullopt;
      p.value[p.fields - 1][subs++] = -1;
      digits = 0;
    } else if (b == ';') {
      if (p.fields == Parameters::kFields) return std::nullopt;
      p.subfields[p.fields] = 1;
      p.value[p.fields++][0] = -1;
      digits = 0;
    } else {
      return std::nullopt;  // a second marker, or a marker in the middle
    }
  }
  return p;
}

// The modifiers field: modifiers (1 + bits; absent is 1) and the event type (absent is a
// press). Returns nothing for values the protocol does not have.
std::optional<KeyAction> ActionOf(const Parameters& p) {
  if (p.fields >= 2 && p.subfields[1] > 2) return std::nullopt;
  const std::int32_t modifiers = p.At(1, 0);
  if (modifiers == 0 || modifiers > 256) return std::nullopt;
  switch (p.At(1, 1)) {
    case -1:
    case 1: return KeyAction::kPress;
    case 2: return KeyAction::kRepeat;
    case 3: return KeyAction::kRelease;
    default: return std::nullopt;
  }
}

}  // namespace

const KeyName* PcKeyOfKittyCode(std::uint32_t code) {
  // Capitals name the same keys as the small letters (the protocol sends the unshifted one,
  // but nothing is lost by accepting both).
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  return FindIn(kKittyKeys, code);
}

void KittyInputParser::Reset() {
  state_ = State::kGround;
  length_ = 0;
  paste_matched_ = 0;
}

void KittyInputParser::Feed(std::span<const std::uint8_t> bytes, std::vector<TerminalEvent>& events) {
  static constexpr std::string_view kPasteEnd = "\x1b[201~";
  for (const std::uint8_t b : bytes) {
    switch (state_) {
      case State::kGround:
        // Text and control bytes are no keys here: every key is an escape code.
        if (b == kEsc) state_ = State::kEscape;
        break;
      case State::kEscape:
        length_ = 0;
        if (b == '[') state_ = State::kCsi;
        else if (b == 'P')
          state_ = State::kDcs;
        else if (b == ']' || b == '_' || b == '^' || b == 'X')
          state_ = State::kString;
        else if (b == 'O') state_ = State::kSs3;
        else if (b != kEsc) state_ = State::kGround;
        break;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::kGround;
          Dispatch(b, events);
        } else if (b >= 0x20 && b <= 0x3F && length_ < kMaxSequence) {
          // A parameter byte after an intermediate byte breaks the sequence.
          if (b >= 0x30 && length_ > 0 && sequence_[length_ - 1] < 0x30) state_ = State::kCsiDrop;
          else sequence_[length_++] = b;
        } else if (b >= 0x20 && b <= 0x3F) {
          state_ = State::kCsiDrop;
        } else {
          // A control byte or a byte above 7E ends the sequence unfinished; ESC starts anew.
          state_ = b == kEsc ? State::kEscape : State::kGround;
        }
        break;
      case State::kCsiDrop:
        if (b >= 0x40 && b <= 0x7E) state_ = State::kGround;
        else if (b == kEsc) state_ = State::kEscape;
        else if (b < 0x20 || b > 0x7E) state_ = State::kGround;
        break;
      case State::kString:
        if (b == kBel) state_ = State::kGround;
        else if (b == kEsc) state_ = State::kStringEscape;
        break;
      case State::kStringEscape:
        // ST is ESC \; any other ESC inside a string is part of it.
        state_ = b == '\\' ? State::kGround : (b == kEsc ? State::kStringEscape : State::kString);
        break;
      case State::kDcs:
        if (b == kEsc) {
          state_ = State::kDcsEscape;
        } else if (b == kBel) {
          state_ = State::kGround;
        } else if (length_ < kMaxSequence) {
          sequence_[length_++] = b;
        } else {
          state_ = State::kString;  // too long to be an answer of ours: skipped
        }
        break;
      case State::kDcsEscape:
        if (b == '\\') {
          state_ = State::kGround;
          DispatchDcs(events);
        } else {
          state_ = b == kEsc ? State::kDcsEscape : State::kString;
        }
        break;
      case State::kSs3:
        state_ = b == kEsc ? State::kEscape : State::kGround;
        break;
      case State::kPaste:
        // Everything up to the end mark is pasted text, whatever it holds.
        if (b == static_cast<std::uint8_t>(kPasteEnd[paste_matched_])) {
          if (++paste_matched_ == kPasteEnd.size()) {
            paste_matched_ = 0;
            state_ = State::kGround;
          }
        } else {
          paste_matched_ = b == kEsc ? 1 : 0;
        }
        break;
    }
  }
}

void KittyInputParser::DispatchDcs(std::vector<TerminalEvent>& events) {
  // XTVERSION's answer, DCS > | name(version) ST (or the name and version apart).
  const std::string_view text(reinterpret_cast<const char*>(sequence_), length_);
  if (!text.starts_with(">|")) return;
  const std::string_view name = text.substr(2);
  const bool kitty = name.starts_with("kitty") && (name.size() == 5 || name[5] == '(' || name[5] == ' ');
  events.push_back({.kind = TerminalEvent::Kind::kTerminalName, .value = kitty ? 1 : 0});
}

void KittyInputParser::Dispatch(std::uint8_t final_byte, std::vector<TerminalEvent>& events) {
  const std::optional<Parameters> parsed = ParseParameters({sequence_, length_});
  if (!parsed) return;
  const Parameters& p = *parsed;
  using Kind = TerminalEvent::Kind;

  if (p.marker == '?') {
    if (final_byte == 'u' && !p.intermediate && p.fields <= 1 && p.subfields[0] <= 1) {
      const std::int32_t flags = p.At(0);
      if (flags <= 0xFFFF) events.push_back({.kind = Kind::kProtocolFlags, .value = flags < 0 ? 0 : flags});
    } else if (final_byte == 'y' && p.intermediate == '$' && p.fields == 2 && p.At(0) >= 0 &&
               p.At(1) >= 0 && p.At(1) <= 4) {
      events.push_back({.kind = Kind::kModeReport, .value = p.At(0), .state = p.At(1)});
    } else if (final_byte == 'c' && !p.intermediate) {
      events.push_back({.kind = Kind::kDeviceAttributes});
    }
    return;
  }
  if (p.marker || p.intermediate) return;

  if ((final_byte == 'I' || final_byte == 'O') && p.fields == 0) {
    events.push_back({.kind = final_byte == 'I' ? Kind::kFocusIn : Kind::kFocusOut});
    return;
  }
  if (p.fields > 3) return;
  const std::optional<KeyAction> action = ActionOf(p);
  if (!action) return;

  const KeyName* key = nullptr;
  if (final_byte == 'u') {
    // The key code, the shifted key, the base-layout key: the base-layout key names the
    // physical key whatever layout is set; without it the key code does.
    if (p.subfields[0] > 3 || p.At(0, 0) < 0) return;
    const std::int32_t base = p.At(0, 2);
    key = PcKeyOfKittyCode(static_cast<std::uint32_t>(base >= 0 ? base : p.At(0, 0)));
  } else if (final_byte == '~') {
    if (p.subfields[0] > 1 || p.At(0) < 0) return;
    if (p.At(0) == 200 && p.fields == 1) {
      state_ = State::kPaste;  // a paste types no keys
      paste_matched_ = 0;
      return;
    }
    key = FindIn(kTildeKeys, static_cast<std::uint32_t>(p.At(0)));
  } else {
    if (p.subfields[0] > 1 || (p.At(0) != -1 && p.At(0) != 1) || p.fields > 2) return;
    key = FindIn(kLetterKeys, final_byte);
  }
  if (key) events.push_back({.kind = Kind::kKey, .key = *key, .action = *action});
}

}  // namespace pc
