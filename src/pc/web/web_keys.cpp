/*
 * Turns browser key events into keyboard bytes, queued for the machine to drain. Event looks the
 * code up in the table and passes presses and releases through the held-key tracker, whose
 * callback appends to the queue. A first left Ctrl press is parked with its time stamp instead;
 * the next event, Settle or ReleaseAll decides whether it is sent or dropped. Event stamps and the
 * times given to Settle must therefore come from the same clock.
 */
#include "pc/web/web_keys.h"

#include <cstdlib>
#include <string_view>

namespace pc {
namespace {

struct CodeKey {
  std::string_view code;  // KeyboardEvent.code
  std::string_view name;  // in pc/scan_codes.h
};

// F11 is missing on purpose: the browser keeps it for full screen, as the window does.
constexpr CodeKey kCodeKeys[] = {
    {"Escape", "Esc"},          {"Digit1", "1"},          {"Digit2", "2"},
    {"Digit3", "3"},            {"Digit4", "4"},          {"Digit5", "5"},
    {"Digit6", "6"},            {"Digit7", "7"},          {"Digit8", "8"},
    {"Digit9", "9"},            {"Digit0", "0"},          {"Minus", "-"},
    {"Equal", "="},             {"Backspace", "Backspace"}, {"Tab", "Tab"},
    {"KeyQ", "q"},              {"KeyW", "w"},            {"KeyE", "e"},
    {"KeyR", "r"},              {"KeyT", "t"},            {"KeyY", "y"},
    {"KeyU", "u"},              {"KeyI", "i"},            {"KeyO", "o"},
    {"KeyP", "p"},              {"BracketLeft", "["},     {"BracketRight", "]"},
    {"Enter", "Enter"},         {"ControlLeft", "LCtrl"}, {"KeyA", "a"},
    {"KeyS", "s"},              {"KeyD", "d"},            {"KeyF", "f"},
    {"KeyG", "g"},              {"KeyH", "h"},            {"KeyJ", "j"},
    {"KeyK", "k"},              {"KeyL", "l"},            {"Semicolon", ";"},
    {"Quote", "'"},             {"Backquote", "`"},       {"ShiftLeft", "LShift"},
    {"Backslash", "\\"},        {"IntlBackslash", "\\"},  {"KeyZ", "z"},
    {"KeyX", "x"},              {"KeyC", "c"},            {"KeyV", "v"},
    {"KeyB", "b"},              {"KeyN", "n"},            {"KeyM", "m"},
    {"Comma", ","},             {"Period", "."},          {"Slash", "/"},
    {"ShiftRight", "RShift"},   {"NumpadMultiply", "KpMultiply"}, {"AltLeft", "LAlt"},
    {"Space", "Space"},         {"CapsLock", "CapsLock"}, {"F1", "F1"},
    {"F2", "F2"},               {"F3", "F3"},             {"F4", "F4"},
    {"F5", "F5"},               {"F6", "F6"},             {"F7", "F7"},
    {"F8", "F8"},               {"F9", "F9"},             {"F10", "F10"},
    {"F12", "F12"},             {"NumpadSubtract", "KpMinus"}, {"NumpadAdd", "KpPlus"},
    {"Numpad7", "Kp7"},         {"Numpad8", "Kp8"},       {"Numpad9", "Kp9"},
    {"Numpad4", "Kp4"},         {"Numpad5", "Kp5"},       {"Numpad6", "Kp6"},
    {"Numpad1", "Kp1"},         {"Numpad2", "Kp2"},       {"Numpad3", "Kp3"},
    {"Numpad0", "Kp0"},         {"NumpadDecimal", "KpPeriod"}, {"ControlRight", "RCtrl"},
    {"AltRight", "RAlt"},       {"NumpadEnter", "KpEnter"}, {"NumpadDivide", "KpDivide"},
    {"Home", "Home"},           {"ArrowUp", "Up"},        {"PageUp", "PgUp"},
    {"ArrowLeft", "Left"},      {"ArrowRight", "Right"},  {"End", "End"},
    {"ArrowDown", "Down"},      {"PageDown", "PgDn"},     {"Insert", "Ins"},
    {"Delete", "Del"},
};

constexpr std::string_view kLeftCtrl = "ControlLeft";
constexpr std::string_view kRightAlt = "AltRight";

}  // namespace

std::optional<KeyName> PcKeyOfCode(std::string_view code) {
  for (const CodeKey& key : kCodeKeys) {
    if (key.code != code) continue;
    const std::optional<KeyName> found = FindKey(key.name);
    // The check runs only when that key is looked up. It also means a code found in the table
    // yields a key, so the left Ctrl lookups below are dereferenced unchecked.
    if (!found) std::abort();  // a name missing from pc/scan_codes.cpp
    return found;
  }
  return std::nullopt;
}

// The callback keeps a pointer to this object, so the object must stay where it was built.
WebKeyboard::WebKeyboard() : held_([this](std::uint8_t byte) { bytes_.push_back(byte); }) {}

void WebKeyboard::Send(const KeyName& key, bool release) {
  if (release) held_.Release(key);
  else held_.Press(key);
}

bool WebKeyboard::Event(std::string_view code, bool down, bool repeat, double time_ms) {
  const std::optional<KeyName> key = PcKeyOfCode(code);
  if (held_ctrl_ms_) {
    // Both differences are tested, so the stamps may come in either order. With Ctrl at 1000.0, a
    // right Alt press at 1000.3 drops the Ctrl; one at 1001.0 does not.
    const bool altgr = code == kRightAlt && down && !repeat &&
                       time_ms - *held_ctrl_ms_ <= kSameMomentMs && *held_ctrl_ms_ - time_ms <= kSameMomentMs;
    // The parked press goes out before the current event is handled, so a quick tap of Ctrl still
    // gives press, then release.
    if (!altgr) Send(*PcKeyOfCode(kLeftCtrl), false);
    held_ctrl_ms_.reset();
  }
  // This comes after the parked Ctrl is settled, so even a key the program does not take ends the
  // wait.
  if (!key) return false;
  if (code == kLeftCtrl && down && !repeat && !held_.Held(*key)) {
    held_ctrl_ms_ = time_ms;
    return true;
  }
  // It still counts as taken, so the page keeps the repeat from the browser although no byte is
  // made.
  if (down && repeat && !held_.Held(*key)) return true;  // the repeat of a dropped key
  Send(*key, !down);
  return true;
}

void WebKeyboard::ReleaseAll() {
  // The parked press never reached the tracker, so releasing held keys would not cover it; left
  // here, a later Settle would press Ctrl after the focus had gone.
  held_ctrl_ms_.reset();
  held_.ReleaseAll();
}

void WebKeyboard::Settle(double now_ms) {
  if (held_ctrl_ms_ && now_ms - *held_ctrl_ms_ >= kAltGrWindowMs) LetGoOfHeldCtrl();
}

// Apart from Settle, which every wait runs: the browser compiles each function whole at its
// first call, and this part only when a left Ctrl was held back.
[[gnu::noinline]] void WebKeyboard::LetGoOfHeldCtrl() {
  held_ctrl_ms_.reset();
  Send(*PcKeyOfCode(kLeftCtrl), false);
}

// A press parked at 1000 is due at 1050, the first moment at which Settle sends it; a waiting
// caller can use this as its wake time.
std::optional<double> WebKeyboard::SettleDueMs() const {
  if (!held_ctrl_ms_) return std::nullopt;
  return *held_ctrl_ms_ + kAltGrWindowMs;
}

}  // namespace pc
