/*
 * Checks the path from raw set-1 bytes to what a DOS program reads, and the table of key names
 * behind it. Bytes go in through Interrupt, which runs the handler in the interrupt vector; the
 * BIOS handler there turns makes into buffered keys, and ReadByte takes them out one byte at a
 * time. The last tests look keys up by name and compare their codes with the named constants.
 */
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/scan_codes.h"

namespace {

// Feeds set-1 bytes to the BIOS handler and reads back what DOS would read.
std::vector<int> Bios(const std::vector<int>& bytes) {
  // A new keyboard for each call, so that a Shift or Caps Lock left on by one case cannot change
  // the next.
  pc::Keyboard keyboard;
  for (int b : bytes) keyboard.Interrupt(static_cast<std::uint8_t>(b));
  std::vector<int> out;
  while (keyboard.ByteWaiting()) out.push_back(keyboard.ReadByte());
  return out;
}

struct BiosCase {
  const char* what;
  std::vector<int> bytes;
  std::vector<int> reads;
};

TEST(BiosKeyboard, TranslatesKeysAsDosReadsThem) {
  // A key without a character reads as 0 and then a code. For F1 that is its make code (0x3B is
  // 59), but F11 sends 0x57 and reads as 133. Shift undoes Caps Lock: after 0x3A 0xBA, an 0x1E
  // gives 'A', and with 0x2A before it gives 'a'.
  const BiosCase cases[] = {
      {"a", {0x1E, 0x9E}, {'a'}},
      {"left Shift + a", {0x2A, 0x1E, 0x9E, 0xAA}, {'A'}},
      {"right Shift + 1", {0x36, 0x02, 0x82, 0xB6}, {'!'}},
      {"Shift released before the key", {0x2A, 0xAA, 0x1E}, {'a'}},
      {"Enter, Esc, Backspace, Tab, Space", {0x1C, 0x01, 0x0E, 0x0F, 0x39}, {13, 27, 8, 9, 32}},
      {"grey arrows", {0xE0, 0x48, 0xE0, 0x50, 0xE0, 0x4B, 0xE0, 0x4D}, {0, 72, 0, 80, 0, 75, 0, 77}},
      {"keypad arrows (Num Lock off)", {0x48, 0x50}, {0, 72, 0, 80}},
      {"Del, Ins, Home, End, PgUp, PgDn",
       {0xE0, 0x53, 0xE0, 0x52, 0xE0, 0x47, 0xE0, 0x4F, 0xE0, 0x49, 0xE0, 0x51},
       {0, 83, 0, 82, 0, 71, 0, 79, 0, 73, 0, 81}},
      {"F1, F10, F11, F12", {0x3B, 0x44, 0x57, 0x58}, {0, 59, 0, 68, 0, 133, 0, 134}},
      {"Alt + q", {0x38, 0x10, 0x90, 0xB8}, {0, 0x10}},
      {"right Alt + e", {0xE0, 0x38, 0x12, 0x92, 0xE0, 0xB8}, {0, 0x12}},
      {"Ctrl + c", {0x1D, 0x2E, 0xAE, 0x9D}, {3}},
      {"fake Shift around a grey key changes nothing", {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA, 0x1E},
       {0, 72, 'a'}},
      {"Caps Lock", {0x3A, 0xBA, 0x1E, 0x2A, 0x1E, 0xAA}, {'A', 'a'}},
      {"releases alone give nothing", {0x9E, 0xAA, 0xB8}, {}},
  };
  for (const BiosCase& c : cases) EXPECT_EQ(Bios(c.bytes), c.reads) << c.what;
}

TEST(BiosKeyboard, BufferHoldsSixteenKeysAndDropsTheRest) {
  // Twenty makes of 'a' without a break count as repeats. Each key reads as a single byte, so the
  // number of bytes is the number of keys kept.
  std::vector<int> bytes(20, 0x1E);
  EXPECT_EQ(Bios(bytes).size(), 16u);
}

TEST(BiosKeyboard, TheVectorChainSeesEveryByte) {
  pc::Keyboard keyboard;
  struct Spy {
    pc::Keyboard* keyboard;
    // Fetched before SetVector puts the spy in, so the chain leads on to the BIOS handler and not
    // back to the spy.
    pc::InterruptVector previous;
    std::vector<int> seen;
  } spy{&keyboard, keyboard.GetVector(), {}};
  keyboard.SetVector({[](void* context) {
                        auto* s = static_cast<Spy*>(context);
                        s->seen.push_back(s->keyboard->ReadPort60());
                        // Without this call the BIOS handler would not see the byte, and the
                        // buffer checked below would stay empty.
                        s->previous.handler(s->previous.context);
                      },
                      &spy});
  for (int b : {0xE0, 0x48, 0xE0, 0xC8}) keyboard.Interrupt(static_cast<std::uint8_t>(b));
  // The 0xE0 prefixes arrive as interrupts of their own, so two key events make four entries.
  EXPECT_EQ(spy.seen, (std::vector<int>{0xE0, 0x48, 0xE0, 0xC8}));
  ASSERT_TRUE(keyboard.ByteWaiting());
  EXPECT_EQ(keyboard.ReadByte(), 0);
  EXPECT_EQ(keyboard.ReadByte(), 72);
  // A port write does not change what the port reads.
  keyboard.WritePort60(10);
  // 0xC8 is the last byte fed in; the 10 written shows up only in PortWrites.
  EXPECT_EQ(keyboard.ReadPort60(), 0xC8);
  EXPECT_EQ(keyboard.PortWrites(), std::vector<std::uint8_t>{10});
}

TEST(ScanCodes, EveryKeyNameIsUniqueAndFindable) {
  for (const pc::KeyName& key : pc::AllKeys()) {
    const std::optional<pc::KeyName> found = pc::FindKey(key.name);
    ASSERT_TRUE(found) << key.name;
    // If two keys with different make codes shared a name, the lookup would return the same entry
    // for both, and one of them would fail here.
    EXPECT_EQ(found->make, key.make) << key.name;
  }
  for (const char* name : {"Space", "Enter", "Backspace", "Tab", "Esc", "LShift", "RShift", "LCtrl",
                           "RCtrl", "LAlt", "RAlt", "Up", "Down", "Left", "Right", "Del", "Ins",
                           "Home", "End", "PgUp", "PgDn", "F1", "F12", "`", "-", "=", "[", "]",
                           ";", "'", ",", ".", "/", "a", "z", "0", "9"})
    EXPECT_TRUE(pc::FindKey(name)) << name;
}

// The names the program uses for key numbers are those of the table that every back end
// translates its keys with.
TEST(ScanCodes, TheNamedCodesAreThoseOfTheTable) {
  // The make code alone does not tell some keys apart: LCtrl and RCtrl share kCtrl, LAlt and RAlt
  // share kAlt. The extended flag, which stands for the 0xE0 prefix, separates them.
  struct Named {
    const char* name;
    std::uint8_t make;
    bool extended;
  };
  for (const Named& n : {Named{"Esc", pc::scan::kEsc, false}, Named{"Backspace", pc::scan::kBackspace, false},
                         Named{"Tab", pc::scan::kTab, false}, Named{"Enter", pc::scan::kEnter, false},
                         Named{"LCtrl", pc::scan::kCtrl, false}, Named{"RCtrl", pc::scan::kCtrl, true},
                         Named{"j", pc::scan::kJ, false}, Named{"LShift", pc::scan::kLeftShift, false},
                         Named{"RShift", pc::scan::kRightShift, false}, Named{"LAlt", pc::scan::kAlt, false},
                         Named{"RAlt", pc::scan::kAlt, true}, Named{"Space", pc::scan::kSpace, false},
                         Named{"CapsLock", pc::scan::kCapsLock, false}, Named{"Up", pc::scan::kUp, true},
                         Named{"Left", pc::scan::kLeft, true}, Named{"Right", pc::scan::kRight, true},
                         Named{"Down", pc::scan::kDown, true}, Named{"Del", pc::scan::kDel, true}}) {
    const std::optional<pc::KeyName> key = pc::FindKey(n.name);
    ASSERT_TRUE(key) << n.name;
    EXPECT_EQ(key->make, n.make) << n.name;
    EXPECT_EQ(key->extended, n.extended) << n.name;
  }
}

}  // namespace
