#include "screen/screen.h"

#include <algorithm>
#include <array>

#include "run/run_state.h"
#include "text/code_page.h"
#include "text/polish_letters.h"
#include "text/scrambled_text.h"

namespace tasto {

using namespace text::literals;

namespace {

pc::TextScreen& Screen() { return TheMachine().Screen(); }

// What each Mazovia code shows as in the modes without the program's font.
constexpr std::array<std::uint8_t, 256> kPlainLetters =
    text::MazoviaCodeMap([](const text::PolishLetter& p) { return p.plain; });
constexpr std::array<std::uint8_t, 256> kHerculesLetters =
    text::MazoviaCodeMap([](const text::PolishLetter& p) { return p.hercules; });

constexpr std::string_view kTitle =
    "                                Tastopisarz 1.0                                 ";

constexpr std::array<std::string_view, 5> kBanner = {
    "        ▀▀█▀▀ ▄▀▀▀▄ ▄▀▀▀▀ ▀▀█▀▀ ▄▀▀▀▄ █▀▀▀▄ ▀█▀ ▄▀▀▀▀ ▄▀▀▀▄ █▀▀▀▄ ▀▀▀▀█         "_mz,
    "          █   █   █ █       █   █   █ █   █  █  █     █   █ █   █    █          "_mz,
    "          █   █▀▀▀█  ▀▀▀▄   █   █   █ █▀▀▀   █   ▀▀▀▄ █▀▀▀█ █▀█▀    █           "_mz,
    "          █   █   █     █   █   █   █ █      █      █ █   █ █  █   █            "_mz,
    "          █   █   █ ▄▄▄▄▀   █   ▀▄▄▄▀ █     ▄█▄ ▄▄▄▄▀ █   █ █   █ █▄▄▄▄         "_mz,
};

// The 35 characters the background staircase is built from, kept scrambled in the program
// file and unscrambled when the frame is prepared.
constexpr std::size_t kBackgroundLength = 35;
constexpr StoredText<kBackgroundLength> kStoredBackgroundText = []() consteval {
  constexpr std::string_view plain = "Tastopisarz: ucz się pisać szybciej"_mz;
  static_assert(plain.size() == kBackgroundLength);
  StoredText<kBackgroundLength> stored{};
  for (std::size_t j = 0; j < plain.size(); ++j) {
    if (!BackgroundStorable(plain[j])) throw "the background text holds a code that cannot be stored";
    stored[j] = ScrambleBackgroundChar(plain[j]);
  }
  return stored;
}();
std::string PadTo(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

}  // namespace

void SetColours(ColourPair pair) { Screen().SetAttribute(pair.Attribute()); }
void SetColours(ScreenElement element) { SetColours(TheRun().settings[element]); }
void SetForeground(std::uint8_t colour) {
  Screen().SetAttribute(static_cast<std::uint8_t>((Screen().Attribute() & 0xF0) | (colour & 0x0F)));
}
void SetBackground(std::uint8_t colour) {
  Screen().SetAttribute(static_cast<std::uint8_t>((Screen().Attribute() & 0x0F) | ((colour & 0x07) << 4)));
}
void GoTo(int column, int row) { Screen().GoTo(column, row); }
void Write(std::string_view bytes) { Screen().Write(bytes); }
void WriteChar(std::uint8_t ch) { Screen().Put(ch); }
void WriteLine(std::string_view bytes) {
  Screen().Write(bytes);
  Screen().Write("\r\n");
}
void ClearScreen() { Screen().Clear(); }
void InsertLine() { Screen().InsertLine(); }
void ParkCursor() { GoTo(1, 25); }

void Delay(unsigned ms) { TheMachine().DelayMs(ms); }
void Sound(unsigned hz) { TheMachine().Sound(hz); }
void NoSound() { TheMachine().NoSound(); }

std::string_view BackgroundText() { return TheRun().frame.backgroundTextPlain; }

void PrepareFrame() {
  // Each text made at its length and filled in place (the start runs this before its first
  // picture; a text grown a character or a piece at a time costs more to set up than to run).
  RunState::Frame& frame = TheRun().frame;
  std::string& plain = frame.backgroundTextPlain;
  plain.assign(kBackgroundLength, ' ');
  for (std::size_t j = 0; j < kBackgroundLength; ++j)
    plain[j] = UnscrambleBackgroundChar(kStoredBackgroundText[j]);
  // The staircase: the text moved on by six blanks a line, at least 80 characters each.
  std::size_t indent = 0;
  for (std::string& background : frame.backgroundLines) {
    background.assign(std::max<std::size_t>(indent + kBackgroundLength, 80), ' ');
    std::copy(plain.begin(), plain.end(), background.begin() + static_cast<std::ptrdiff_t>(indent));
    indent += 6;
  }
  frame.spaces80.assign(80, ' ');
}

void DrawFrame(bool full) {
  SetColours(ScreenElement::KolorTla);
  if (full) {
    ClearScreen();
    // The hint bar is built on row 24 and pushed down by an inserted line, so the last cell
    // of the screen is never written (that would scroll the screen).
    GoTo(1, 24);
    SetForeground(TheRun().settings[ScreenElement::KolorPodpowiedzi].tlo);
    WriteChar(219);
    SetColours(ScreenElement::KolorPodpowiedzi);
    Write(std::string(79, ' '));
    GoTo(1, 24);
    SetColours(ScreenElement::KolorTla);
    InsertLine();
    GoTo(1, 1);
    Write(kTitle);
  } else {
    GoTo(1, 2);
  }
  const std::string blank(80, ' ');
  Write(blank);
  Write(blank);
  for (std::string_view row : kBanner) Write(row);
  for (int row = 9; row <= 14; ++row) Write(blank);
  const RunState::Frame& frame = TheRun().frame;
  for (const std::string& background : frame.backgroundLines) Write(ConvertText(background));
  Write(ConvertText(frame.spaces80));
  Write(blank);  // row 24; the cursor moves on to row 25, which does not scroll
}

void ShowHint(std::string_view hint) {
  SetColours(ScreenElement::KolorPodpowiedzi);
  GoTo(2, 25);
  Write(PadTo(std::string(hint.substr(0, 78)), 78));
}

void Beep() {
  if (!TheRun().settings.DzwiekBledu) return;
  Sound(5000);
  Delay(10);
  NoSound();
}

KeyCode ReadKeyCode() {
  pc::Machine& machine = TheMachine();
  const std::uint8_t ch = machine.ReadKey();
  return {ch, ch == pc::chr::kExtended ? machine.ReadKey() : ch};
}

std::uint8_t ConvertChar(std::uint8_t code) {
  const PolishMode mode = TheRun().settings.polishMode;
  if (mode == PolishMode::kSoftwareFont) return code;
  return mode == PolishMode::kPlainLetters ? kPlainLetters[code] : kHerculesLetters[code];
}

std::string ConvertText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(ConvertChar(static_cast<std::uint8_t>(ch)));
  return out;
}

void RestoreTextMode() { TheMachine().SetTextMode3(); }

}  // namespace tasto
