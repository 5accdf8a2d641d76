/*
 * Drives the scripted machine by queueing key presses and advancing its virtual clock, then checks
 * times, bytes and sounds exactly. Wait and SetPace place later presses on the script's own
 * timeline without moving the clock; DelayMs, WaitUntil and Halt are what move it, and keys fall
 * due as it passes them. A script must therefore be laid out before the wait that is to meet it.
 * The last test leaves time aside and compares character generators before and after a font load.
 */
#include "pc/scripted/scripted_machine.h"

#include <gtest/gtest.h>

#include "app/replay_script.h"

namespace {

// ReadKey is called only after KeyPressed says yes, because on an exhausted script it throws
// ScriptExhausted instead of returning.
std::vector<int> Drain(pc::ScriptedMachine& m) {
  std::vector<int> out;
  while (m.KeyPressed()) out.push_back(m.ReadKey());
  return out;
}

TEST(ScriptedMachine, DelaysAddUpToExactlyTheirSum) {
  pc::ScriptedMachine m;
  for (int i = 0; i < 1000; ++i) m.DelayMs(1);
  EXPECT_EQ(m.NowMs(), 1000u);
}

TEST(ScriptedMachine, ADelayAfterAKeyWaitLastsItsFullLength) {
  // A key 1 ms after a delay's end, then a 1 ms click: the click must not continue from the
  // delay's deadline (which would end it where it starts).
  pc::ScriptedMachine m;
  m.Wait(51);
  m.Press("a");
  m.DelayMs(50);
  ASSERT_TRUE(m.WaitUntil(pc::kNoDeadline, [&] { return m.Keys().ByteWaiting(); }));
  EXPECT_EQ(m.NowMs(), 51u);
  // The delay ended at 50 and the key came at 51. A 1 ms click counted from 50 would end at 51,
  // the moment it starts; counted from now it ends at 52.
  m.Sound(2000);
  m.DelayMs(1);
  m.NoSound();
  EXPECT_EQ(tasto::app::FormatSounds(m.TakeSounds()), "t=51 2000\nt=52 off\n");
  // The same after Halt.
  m.DelayMs(10);
  // The clock stands at 52 + 10 = 62 and Halt takes it to 63, so the next delay ends at 68.
  // Continuing from the old deadline would give 67.
  m.Halt(63);
  m.DelayMs(5);
  EXPECT_EQ(m.NowMs(), 68u);
}

TEST(ScriptedMachine, AWaitForAKeyJumpsToTheKeyAndKeepsItsDeadline) {
  pc::ScriptedMachine m;
  m.Wait(250);
  m.Press("a");
  const bool got = m.WaitUntil(300, [&] { return m.Keys().ByteWaiting(); });
  EXPECT_TRUE(got);
  EXPECT_EQ(m.NowMs(), 250u);
  EXPECT_EQ(m.ReadKey(), 'a');
  // ReadKey took the only byte, so the condition stays false and the wait runs to its deadline,
  // returning false with the clock at exactly 300.
  EXPECT_FALSE(m.WaitUntil(300, [&] { return m.Keys().ByteWaiting(); }));
  EXPECT_EQ(m.NowMs(), 300u);
}

TEST(ScriptedMachine, PressLaysOutAChordAtThePace) {
  pc::ScriptedMachine m;
  std::vector<std::pair<std::uint64_t, int>> bytes;
  struct Ctx {
    pc::ScriptedMachine* m;
    std::vector<std::pair<std::uint64_t, int>>* bytes;
    pc::InterruptVector bios;
  } ctx{&m, &bytes, m.Keys().GetVector()};
  // The recorder notes each byte, then passes control to the handler saved in ctx before this call
  // replaced it. Without that chaining the bytes would be recorded but no key would reach Drain.
  m.Keys().SetVector({[](void* c) {
                        auto* x = static_cast<Ctx*>(c);
                        x->bytes->push_back({x->m->NowMs(), x->m->Keys().ReadPort60()});
                        x->bios.handler(x->bios.context);
                      },
                      &ctx});
  m.SetPace(10);
  ASSERT_TRUE(m.Press("LShift+RAlt+o"));
  m.WaitUntil(200, [] { return false; });
  // Keys go down in the order named and come up in reverse, 10 ms apart. A release is the press
  // code plus 0x80 (0x18 gives 0x98), and the 0xE0 prefix shares its key's time.
  const std::vector<std::pair<std::uint64_t, int>> expected = {
      {0, 0x2A}, {10, 0xE0}, {10, 0x38}, {20, 0x18}, {30, 0x98}, {40, 0xE0}, {40, 0xB8}, {50, 0xAA}};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Drain(m), (std::vector<int>{0, 0x18}));  // Alt + letter: 0 and the scan code
}

TEST(ScriptedMachine, WaitingWithNothingLeftEndsTheScript) {
  pc::ScriptedMachine m;
  EXPECT_THROW(m.ReadKey(), pc::ScriptExhausted);
}

TEST(ScriptedMachine, SoundsAreRecordedWithTheirTimes) {
  pc::ScriptedMachine m;
  m.Sound(440);
  m.DelayMs(25);
  m.NoSound();
  EXPECT_EQ(tasto::app::FormatSounds(m.TakeSounds()), "t=0 440\nt=25 off\n");
  EXPECT_TRUE(m.TakeSounds().empty());
}

TEST(ScriptedMachine, TimeOfDayMovesInClockTicks) {
  pc::ScriptedMachine m({.start_time_of_day_ms = 0});
  // At 50 ms no tick has passed. At 60 ms one has, and its 55 ms show as 5 whole hundredths, not
  // 6.
  m.DelayMs(50);
  EXPECT_EQ(m.GetTime().hundredths, 0);  // the first tick comes at about 55 ms
  m.DelayMs(10);
  EXPECT_EQ(m.GetTime().hundredths, 5);
}

}  // namespace

namespace {

// A user font goes into a VGA's character generator; a Hercules card has no loadable one, so
// the load changes nothing there and the card goes on showing its own characters.
TEST(ScriptedMachine, AUserFontLoadsOnAVgaAndNotOnAHerculesCard) {
  for (pc::DisplayCard card : {pc::DisplayCard::kVga, pc::DisplayCard::kHercules}) {
    SCOPED_TRACE(card == pc::DisplayCard::kVga ? "VGA" : "Hercules");
    pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.card = card});
    // Held by value: a reference would follow the load and make every comparison below trivially
    // true.
    const pc::Font before = machine.CharacterGenerator();
    pc::Glyph box{};
    box.rows.fill(0xFF);
    const std::array<pc::Glyph, 2> patterns{box, box};
    const std::array<char16_t, 2> shows{u'ą', u'ę'};
    machine.LoadUserFont(134, patterns, shows);
    const pc::Font& after = machine.CharacterGenerator();
    const bool vga = card == pc::DisplayCard::kVga;
    EXPECT_EQ(after.UnicodeOf(134), vga ? u'ą' : before.UnicodeOf(134));
    EXPECT_EQ(after.UnicodeOf(135), vga ? u'ę' : before.UnicodeOf(135));
    EXPECT_EQ(after.GlyphOf(134), vga ? box : before.GlyphOf(134));
    // The loop covers all codes outside the two loaded ones, so a load that spills past 135 fails.
    // The counter is an int because an 8-bit one would wrap before reaching 256.
    for (int code = 0; code < 256; ++code) {
      if (vga && (code == 134 || code == 135)) continue;
      ASSERT_EQ(after.GlyphOf(static_cast<std::uint8_t>(code)), before.GlyphOf(static_cast<std::uint8_t>(code))) << code;
      ASSERT_EQ(after.UnicodeOf(static_cast<std::uint8_t>(code)), before.UnicodeOf(static_cast<std::uint8_t>(code))) << code;
    }
  }
}

}  // namespace
