/*
 * Ties key names to set-1 make codes in one constant table and hands it out whole or by name. A
 * make code alone does not identify a key: 47h is Kp7 without the prefix and Home with it, so
 * whoever takes a row must use its extended flag together with its code. The table and the names
 * in it have static storage, so spans and string views into them stay valid for the whole run.
 */
#include "pc/scan_codes.h"

#include <array>

namespace pc {
namespace {

// Sized by its rows, so that no empty row can hide at its end.
constexpr KeyName kKeys[] = {
    // name        make  extended
    {"Esc",        0x01, false}, {"1", 0x02, false}, {"2", 0x03, false}, {"3", 0x04, false},
    {"4",          0x05, false}, {"5", 0x06, false}, {"6", 0x07, false}, {"7", 0x08, false},
    {"8",          0x09, false}, {"9", 0x0A, false}, {"0", 0x0B, false}, {"-", 0x0C, false},
    {"=",          0x0D, false}, {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},
    {"q",          0x10, false}, {"w", 0x11, false}, {"e", 0x12, false}, {"r", 0x13, false},
    {"t",          0x14, false}, {"y", 0x15, false}, {"u", 0x16, false}, {"i", 0x17, false},
    {"o",          0x18, false}, {"p", 0x19, false}, {"[", 0x1A, false}, {"]", 0x1B, false},
    {"Enter",      0x1C, false}, {"LCtrl", 0x1D, false},
    {"a",          0x1E, false}, {"s", 0x1F, false}, {"d", 0x20, false}, {"f", 0x21, false},
    {"g",          0x22, false}, {"h", 0x23, false}, {"j", 0x24, false}, {"k", 0x25, false},
    {"l",          0x26, false}, {";", 0x27, false}, {"'", 0x28, false}, {"`", 0x29, false},
    {"LShift",     0x2A, false}, {"\\", 0x2B, false},
    {"z",          0x2C, false}, {"x", 0x2D, false}, {"c", 0x2E, false}, {"v", 0x2F, false},
    {"b",          0x30, false}, {"n", 0x31, false}, {"m", 0x32, false}, {",", 0x33, false},
    {".",          0x34, false}, {"/", 0x35, false}, {"RShift", 0x36, false},
    {"KpMultiply", 0x37, false}, {"LAlt", 0x38, false}, {"Space", 0x39, false},
    {"CapsLock",   0x3A, false},
    {"F1",         0x3B, false}, {"F2", 0x3C, false}, {"F3", 0x3D, false}, {"F4", 0x3E, false},
    {"F5",         0x3F, false}, {"F6", 0x40, false}, {"F7", 0x41, false}, {"F8", 0x42, false},
    {"F9",         0x43, false}, {"F10", 0x44, false}, {"F11", 0x57, false}, {"F12", 0x58, false},
    {"KpMinus",    0x4A, false}, {"KpPlus", 0x4E, false},
    // The keypad's digit keys (Num Lock off: the cursor keys without the E0 prefix).
    {"Kp7",        0x47, false}, {"Kp8", 0x48, false},  {"Kp9", 0x49, false},
    {"Kp4",        0x4B, false}, {"Kp5", 0x4C, false},  {"Kp6", 0x4D, false},
    {"Kp1",        0x4F, false}, {"Kp2", 0x50, false},  {"Kp3", 0x51, false},
    {"Kp0",        0x52, false}, {"KpPeriod", 0x53, false},
    {"RCtrl",      0x1D, true},  {"RAlt", 0x38, true},  {"KpEnter", 0x1C, true},
    {"KpDivide",   0x35, true},
    {"Home",       0x47, true},  {"Up", 0x48, true},    {"PgUp", 0x49, true},
    {"Left",       0x4B, true},  {"Right", 0x4D, true}, {"End", 0x4F, true},
    {"Down",       0x50, true},  {"PgDn", 0x51, true},  {"Ins", 0x52, true},
    {"Del",        0x53, true},
};

}  // namespace

// Views the table itself, not a copy. The rows are not sorted by code: F11 (57h) stands before
// KpMinus (4Ah), so a search by code has to look at every row.
std::span<const KeyName> AllKeys() { return kKeys; }

// Compares names exactly, case included: "q" gives 10h, while "Q" gives nothing, because a row
// stands for a key and not for the character that Shift makes of it. A chord such as "LShift+q"
// has to be split by the caller first.
std::optional<KeyName> FindKey(std::string_view name) {
  for (const KeyName& key : kKeys)
    if (key.name == name) return key;
  return std::nullopt;
}

}  // namespace pc
