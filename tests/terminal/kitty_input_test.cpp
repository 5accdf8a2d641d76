#include "pc/terminal/kitty_input.h"

#include <gtest/gtest.h>

#include "pc/host/held_keys.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pc::KeyAction;
using pc::TerminalEvent;

std::vector<TerminalEvent> Parse(pc::KittyInputParser& parser, std::string_view bytes) {
  std::vector<TerminalEvent> events;
  parser.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, events);
  return events;
}

// The set-1 bytes the key events of a stream make, as hex "E0 48 ...".
std::string ScanBytes(std::string_view bytes) {
  pc::KittyInputParser parser;
  std::string out;
  for (const TerminalEvent& event : Parse(parser, bytes)) {
    if (event.kind != TerminalEvent::Kind::kKey) continue;
    std::uint8_t scan[2];
    const int count = pc::ScanBytesOf(event.key, event.action == KeyAction::kRelease, scan);
    for (int i = 0; i < count; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", scan[i]);
      out += hex;
    }
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// How kitty sends each key of the PC keyboard with the flags the machine pushes: the key
// code and the final byte of its escape code. Written out here rather than taken from the
// parser's own tables.
struct KittyForm {
  int code;
  char final_byte;
};
const std::map<std::string_view, KittyForm>& KittyForms() {
  static const std::map<std::string_view, KittyForm> forms = [] {
    std::map<std::string_view, KittyForm> m = {
        {"Esc", {27, 'u'}}, {"Backspace", {127, 'u'}}, {"Tab", {9, 'u'}}, {"Enter", {13, 'u'}},
        {"Space", {32, 'u'}}, {"LCtrl", {57442, 'u'}}, {"RCtrl", {57448, 'u'}},
        {"LShift", {57441, 'u'}}, {"RShift", {57447, 'u'}}, {"LAlt", {57443, 'u'}},
        {"RAlt", {57449, 'u'}}, {"CapsLock", {57358, 'u'}},
        {"F1", {1, 'P'}}, {"F2", {1, 'Q'}}, {"F3", {13, '~'}}, {"F4", {1, 'S'}},
        {"F5", {15, '~'}}, {"F6", {17, '~'}}, {"F7", {18, '~'}}, {"F8", {19, '~'}},
        {"F9", {20, '~'}}, {"F10", {21, '~'}}, {"F11", {23, '~'}}, {"F12", {24, '~'}},
        {"KpMultiply", {57411, 'u'}}, {"KpMinus", {57412, 'u'}}, {"KpPlus", {57413, 'u'}},
        {"KpDivide", {57410, 'u'}}, {"KpEnter", {57414, 'u'}}, {"KpPeriod", {57409, 'u'}},
        {"Kp0", {57399, 'u'}}, {"Kp1", {57400, 'u'}}, {"Kp2", {57401, 'u'}}, {"Kp3", {57402, 'u'}},
        {"Kp4", {57403, 'u'}}, {"Kp5", {57404, 'u'}}, {"Kp6", {57405, 'u'}}, {"Kp7", {57406, 'u'}},
        {"Kp8", {57407, 'u'}}, {"Kp9", {57408, 'u'}},
        {"Up", {1, 'A'}}, {"Down", {1, 'B'}}, {"Right", {1, 'C'}}, {"Left", {1, 'D'}},
        {"Home", {1, 'H'}}, {"End", {1, 'F'}}, {"Ins", {2, '~'}}, {"Del", {3, '~'}},
        {"PgUp", {5, '~'}}, {"PgDn", {6, '~'}},
    };
    for (const char* c : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "q", "w",
                          "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "a", "s", "d", "f",
                          "g", "h", "j", "k", "l", ";", "'", "`", "\\", "z", "x", "c", "v", "b",
                          "n", "m", ",", ".", "/"})
      m[c] = {static_cast<unsigned char>(c[0]), 'u'};
    return m;
  }();
  return forms;
}

std::string Sequence(const KittyForm& form, int modifiers, int event) {
  std::string s = "\x1b[";
  if (form.final_byte == 'u' || form.final_byte == '~' || modifiers != 1 || event != 1)
    s += std::to_string(form.code);
  if (modifiers != 1 || event != 1) s += ";" + std::to_string(modifiers) + ":" + std::to_string(event);
  return s + form.final_byte;
}

std::string Hex(const pc::KeyName& key, bool release) {
  std::string out;
  char hex[8];
  if (key.extended) out += "E0 ";
  std::snprintf(hex, sizeof hex, "%02X", release ? key.make | 0x80 : key.make);
  return out + hex;
}

TEST(KittyInput, EveryKeyOfTheTablePressesRepeatsAndReleases) {
  for (const pc::KeyName& key : pc::AllKeys()) {
    SCOPED_TRACE(std::string(key.name));
    const auto form = KittyForms().find(key.name);
    ASSERT_NE(form, KittyForms().end()) << "no kitty form for a key of the table";
    const std::string make = Hex(key, false), brk = Hex(key, true);
    // A press without modifiers in its shortest form, then with a modifier's bit (Shift
    // held) and each event type spelled out.
    EXPECT_EQ(ScanBytes(Sequence(form->second, 1, 1)), make);
    EXPECT_EQ(ScanBytes(Sequence(form->second, 2, 1)), make);
    EXPECT_EQ(ScanBytes(Sequence(form->second, 1, 2)), make) << "a repeat is the make again";
    EXPECT_EQ(ScanBytes(Sequence(form->second, 5, 3)), brk);
  }
}

TEST(KittyInput, BothSidesOfEachModifier) {
  struct Case {
    std::string_view bytes, scan;
  };
  const Case cases[] = {
      {"\x1b[57441u\x1b[57441;2:3u", "2A AA"},          // left Shift
      {"\x1b[57447;2u\x1b[57447;1:3u", "36 B6"},        // right Shift
      {"\x1b[57443u\x1b[57443;3:3u", "38 B8"},          // left Alt
      {"\x1b[57449u\x1b[57449;1:3u", "E0 38 E0 B8"},    // right Alt
      {"\x1b[57453u\x1b[57453;1:3u", "E0 38 E0 B8"},    // right Alt as AltGr (third level)
      {"\x1b[57442u\x1b[57442;5:3u", "1D 9D"},          // left Ctrl
      {"\x1b[57448u\x1b[57448;5:3u", "E0 1D E0 9D"},    // right Ctrl
      // Shift held over a letter: the letter comes with its modifier bit and shifted key.
      {"\x1b[57447;2u\x1b[97:65;2u\x1b[97:65;2:3u\x1b[57447;1:3u", "36 1E 9E B6"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanBytes(c.bytes), c.scan) << c.bytes.substr(1);
}

TEST(KittyInput, TheBaseLayoutKeyNamesThePhysicalKey) {
  struct Case {
    std::string_view bytes, scan;
  };
  const Case cases[] = {
      {"\x1b[122::121u", "15"},          // German layout: the key that types z is the PC's y
      {"\x1b[121::122;1:3u", "AC"},      // and the one that types y is z
      {"\x1b[246:214:59;2u", "27"},      // ö (Ö with Shift) on the PC's ; key
      {"\x1b[1092::97u", "1E"},          // a Cyrillic letter on the a key
      {"\x1b[1092u", ""},                // a character the PC has no key for, no base key
      {"\x1b[65u", "1E"},                // a capital names its letter's key
  };
  for (const Case& c : cases) EXPECT_EQ(ScanBytes(c.bytes), c.scan) << c.bytes.substr(1);
}

TEST(KittyInput, BrokenAndUnknownInputIsDroppedAndWhatFollowsStillCounts) {
  struct Case {
    std::string_view bytes, scan;
  };
  const std::string overlong = "\x1b[" + std::string(200, '1') + "u\x1b[98u";
  const std::string many_fields = "\x1b[97;1;1;1;1u\x1b[98u";
  const Case cases[] = {
      {"plain text typed\r\n\x7f\x1b[98u", "30"},   // text is no key
      {"\x1b[97x\x1b[98u", "30"},                    // unknown final byte
      {"\x1b[97;1:4u\x1b[98u", "30"},                // no such event type
      {"\x1b[97;0u\x1b[98u", "30"},                  // modifiers start at 1
      {"\x1b[97;999u\x1b[98u", "30"},                // modifiers out of range
      {"\x1b[99999999u\x1b[98u", "30"},              // a number too long
      {"\x1b[97:1:2:3:4u\x1b[98u", "30"},            // too many sub-fields
      {many_fields, "30"},                           // too many fields
      {overlong, "30"},                              // a sequence too long
      {"\x1b[9\x1b[98u", "30"},                      // cut short by a new escape
      {"\x1b[9\x03\x1b[98u", "30"},                  // cut short by a control byte
      {"\x1b[97 ;u\x1b[98u", "30"},                  // a parameter after an intermediate
      {"\x1b[?97;1u\x1b[98u", "30"},                 // a private marker on a key
      {"\x1b[>97u\x1b[98u", "30"},
      {"\x1b[9;5:3;7;7~\x1b[98u", "30"},             // a function key with extra fields
      {"\x1b[2;2A\x1b[98u", "30"},                   // a cursor key's number must be 1
      {"\x1b[;u\x1b[98u", "30"},                     // no key code
      {"\x1b[ABC", "E0 48"},                         // B and C after the final are text
      {"\x1bOP\x1b[98u", "30"},                      // SS3 sequences are not used here
      {"\x1b]0;\x1b[97u title\x07\x1b[98u", "30"},   // an OSC string, whatever it holds
      {"\x1bP$q\x1b[97u\x1b\\\x1b[98u", "30"},       // a DCS string up to ST
      {"\x1b\x1b\x1b[98u", "30"},                    // repeated escapes
      {"\x1b[57344u\x1b[98u", "30"},                 // a private-use key the PC lacks
      {"\x1b[29~\x1b[98u", "30"},                    // the menu key
  };
  for (const Case& c : cases) EXPECT_EQ(ScanBytes(c.bytes), c.scan) << c.bytes.substr(1);
}

TEST(KittyInput, APasteTypesNothing) {
  EXPECT_EQ(ScanBytes("\x1b[200~\x1b[97u\x1b[97;1:3u hello \x1b[201~\x1b[98u"), "30");
  // A paste holding a broken escape or a false end mark still ends at its real end.
  EXPECT_EQ(ScanBytes("\x1b[200~\x1b]\x1b[20\x1b[201\x1b[201~\x1b[98u"), "30");
  // Split anywhere, a paste stays a paste.
  const std::string stream = "\x1b[200~\x1b[97u\x1b[201~\x1b[99u";
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    pc::KittyInputParser parser;
    std::vector<TerminalEvent> events = Parse(parser, std::string_view(stream).substr(0, cut));
    const std::vector<TerminalEvent> rest = Parse(parser, std::string_view(stream).substr(cut));
    events.insert(events.end(), rest.begin(), rest.end());
    ASSERT_EQ(events.size(), 1u) << "cut at " << cut;
    EXPECT_EQ(events[0].key.name, "c");
  }
}

TEST(KittyInput, ReadsSplitAnywhereGiveTheSameEvents) {
  const std::string stream =
      "\x1b[57447;2u\x1b[113:81;2u\x1b[113:81;2:3u\x1b[57447;1:3u\x1b[1;1:2B\x1b[15;1:3~"
      "\x1b[?1u\x1b[?2004;2$y\x1b[I\x1b[O";
  pc::KittyInputParser whole;
  const std::vector<TerminalEvent> expected = Parse(whole, stream);
  ASSERT_EQ(expected.size(), 10u);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    pc::KittyInputParser parser;
    std::vector<TerminalEvent> events = Parse(parser, std::string_view(stream).substr(0, cut));
    const std::vector<TerminalEvent> rest = Parse(parser, std::string_view(stream).substr(cut));
    events.insert(events.end(), rest.begin(), rest.end());
    ASSERT_EQ(events.size(), expected.size()) << "cut at " << cut;
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, expected[i].kind);
      EXPECT_EQ(events[i].key.name, expected[i].key.name);
      EXPECT_EQ(events[i].action, expected[i].action);
      EXPECT_EQ(events[i].value, expected[i].value);
    }
  }
  // Byte by byte.
  pc::KittyInputParser parser;
  std::vector<TerminalEvent> events;
  for (const char c : stream) {
    const std::vector<TerminalEvent> got = Parse(parser, std::string_view(&c, 1));
    events.insert(events.end(), got.begin(), got.end());
  }
  EXPECT_EQ(events.size(), expected.size());
}

TEST(KittyInput, TheTerminalsAnswers) {
  pc::KittyInputParser parser;
  const std::vector<TerminalEvent> events =
      Parse(parser, "\x1b[?1004;2$y\x1b[?2004;1$y\x1b[?15u\x1b[?u\x1b[?62;22c\x1b[I\x1b[O");
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].kind, TerminalEvent::Kind::kModeReport);
  EXPECT_EQ(events[0].value, 1004);
  EXPECT_EQ(events[0].state, 2);
  EXPECT_EQ(events[1].value, 2004);
  EXPECT_EQ(events[1].state, 1);
  EXPECT_EQ(events[2].kind, TerminalEvent::Kind::kProtocolFlags);
  EXPECT_EQ(events[2].value, 15);
  EXPECT_EQ(events[3].kind, TerminalEvent::Kind::kProtocolFlags);
  EXPECT_EQ(events[3].value, 0);
  EXPECT_EQ(events[4].kind, TerminalEvent::Kind::kDeviceAttributes);
  EXPECT_EQ(events[5].kind, TerminalEvent::Kind::kFocusIn);
  EXPECT_EQ(events[6].kind, TerminalEvent::Kind::kFocusOut);
}

// XTVERSION's answer names the terminal: kitty's, another's, and strings that only look like
// one (an OSC, an overlong DCS), with a key after each that must still count.
TEST(KittyInput, TheTerminalsNameSaysWhetherItIsKitty) {
  struct Case {
    std::string input;
    int names;  // events of the name: -1 none, else the value
  };
  const std::string key = "\x1b[97u";
  const Case cases[] = {
      {"\x1bP>|kitty(0.26.5)\x1b\\", 1},
      {"\x1bP>|kitty\x1b\\", 1},
      {"\x1bP>|WezTerm 20230712\x1b\\", 0},
      {"\x1bP>|kittycat(1)\x1b\\", 0},
      {"\x1bP>|foot(1.16.2)\x1b\\", 0},
      {"\x1b]>|kitty(0.26.5)\x1b\\", -1},
      {"\x1bP1$r0m\x1b\\", -1},
      {"\x1bP>|kitty(" + std::string(100, '9') + ")\x1b\\", -1},
  };
  for (const Case& c : cases) {
    pc::KittyInputParser parser;
    const std::vector<TerminalEvent> events = Parse(parser, c.input + key);
    ASSERT_EQ(events.size(), c.names < 0 ? 1u : 2u) << c.input;
    if (c.names >= 0) {
      EXPECT_EQ(events[0].kind, TerminalEvent::Kind::kTerminalName) << c.input;
      EXPECT_EQ(events[0].value, c.names) << c.input;
    }
    EXPECT_EQ(events.back().kind, TerminalEvent::Kind::kKey) << c.input;
  }
}

}  // namespace
