#include "shell/intro.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "info/credits.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "screen/screen.h"
#include "shell/intro_text.h"
#include "shell/program.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// The presentation draws in fixed colours, whatever Settings say.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kBody = kBlack * 16 + kLightGrey;
constexpr std::uint8_t kInverse = kLightGrey * 16 + kBlack;


// Characters start .. start + length - 1 of an introduction block. Naming a range that is
// not a run of whole pieces of intro_text.h does not compile, so every text a screen shows
// is one the blocks hold as a unit.
struct PieceRef {
  int block;
  std::size_t start, length;
  consteval PieceRef(int b, std::size_t s, std::size_t n) : block(b), start(s), length(n) {
    if (!intro_text::IsPieceRun(b, s, n)) throw "not a run of whole pieces of an introduction block";
  }
};

// The blocks as the screens use them (RunState::Intro::blocks): unscrambled and converted for
// the Polish mode, once, when the presentation starts. Block 5 also carries the footer digits
// of the page typed.
std::vector<std::string>& Blocks() { return TheRun().intro.blocks; }

std::string_view Piece(PieceRef ref) {
  return std::string_view(Blocks()[ref.block - 1]).substr(ref.start - 1, ref.length);
}

std::string_view Decoration() { return Piece({1, 1, 1}); }

// Written between two pieces of block 34 on the closing screen.
constexpr std::string_view kTwoCharacterLiteral = "95"_mz;


// What clears a row of the sheet or the screen (RunState::Intro::sheetClearing): the inside
// of the sheet while the pages are typed, whole rows afterwards.
std::string& SheetClearing() { return TheRun().intro.sheetClearing; }

void SetBody() { TheMachine().Screen().SetAttribute(kBody); }
void SetInverse() { TheMachine().Screen().SetAttribute(kInverse); }
void Show(PieceRef ref) { Write(Piece(ref)); }
// Line feed, then carriage return: column 1 of the next row.
void NextRow() { Write("\n\r"); }
void Repeat(std::string_view text, int times) {
  for (int i = 0; i < times; ++i) Write(text);
}

void IntroHint(std::string_view hint) {
  std::string padded(hint);
  padded.resize(78, ' ');
  SetInverse();
  GoTo(2, 25);
  Write(padded);
  SetBody();
}

void ClearRows(int first_row) {
  SetBody();
  for (int row = first_row; row <= 24; ++row) {
    GoTo(1, row);
    Write(SheetClearing());
  }
}

std::string HintA() {
  return "  " + std::string(Piece({3, 221, 27})) + ",     " + std::string(Piece({5, 17, 21}));
}
std::string HintB() { return "  " + std::string(Piece({3, 221, 27})); }
std::string HintC() {
  return " " + std::string(Piece({20, 199, 57})) + std::string(Piece({21, 1, 18}));
}
std::string HintD() {
  return "  " + std::string(Piece({20, 199, 28})) + std::string(Piece({34, 114, 38}));
}

// The deadline that the last pause ended on (RunState::Intro::lastPauseDeadline). A pause
// that starts right where the previous one ended continues from it, so that the time spent
// writing a character is not added to its pause and a page keeps its cadence on a real clock.

// The pause of n milliseconds that is spent "1 ms at a time, looking for a key after each":
// one wait that wakes for every key. Esc ends the program; any other key beeps and is
// dropped, and the time the beep takes is added, as it would be in the stepped loop.
void WaitWithKeyCheck(unsigned ms) {
  pc::Machine& machine = TheMachine();
  std::uint64_t& lastPauseDeadline = TheRun().intro.lastPauseDeadline;
  const std::uint64_t now = machine.NowMs();
  std::uint64_t deadline =
      (lastPauseDeadline <= now && now - lastPauseDeadline <= 2 ? lastPauseDeadline : now) + ms;
  while (machine.WaitUntil(deadline, [&] { return machine.Keys().ByteWaiting(); })) {
    const std::uint64_t key_time = machine.NowMs();
    if (ReadKeyCode().ch == pc::chr::kEsc) ShutDown();
    Beep();
    deadline += machine.NowMs() - key_time;
  }
  lastPauseDeadline = deadline;
}

// Base delay per character of each page; a character takes three times as long with the
// chance 1 in (page + 14).
constexpr std::array<unsigned, 7> kPageDelayMs = {0, 80, 55, 40, 40, 15, 10};

void Type(int page, std::string_view text) {
  for (char ch : text) {
    WriteChar(static_cast<std::uint8_t>(ch));
    const unsigned base = kPageDelayMs[page];
    WaitWithKeyCheck(Random(page + 14) == 0 ? 3 * base : base);
  }
}

void WaitForSpace() {
  for (;;) {
    const std::uint8_t ch = ReadKeyCode().ch;
    if (ch == pc::chr::kSpace) return;
    if (ch == pc::chr::kEsc) ShutDown();
    Beep();
  }
}

// True for Enter, false for Space.
bool WaitForSpaceOrEnter() {
  for (;;) {
    const std::uint8_t ch = ReadKeyCode().ch;
    if (ch == pc::chr::kSpace) return false;
    if (ch == pc::chr::kEnter) return true;
    if (ch == pc::chr::kEsc) ShutDown();
    Beep();
  }
}

// One step of a typed page: go to (column, row) unless column is 0 (typing goes on at the
// cursor), type the piece, then pause.
struct TypeStep {
  int column, row;
  PieceRef piece;
  unsigned pause_ms = 0;
};

constexpr TypeStep kPage1[] = {
    {16, 4, {4, 60, 57}}, {11, 5, {4, 117, 61}}, {11, 6, {4, 178, 62}},
    {11, 7, {4, 240, 16}}, {0, 0, {5, 1, 16}},
};
constexpr TypeStep kPage2[] = {
    {16, 4, {5, 62, 52}}, {11, 5, {5, 114, 55}}, {11, 6, {5, 169, 35}},
};
constexpr TypeStep kPage3[] = {
    {16, 4, {5, 204, 52}}, {0, 0, {6, 1, 4}},   {11, 5, {6, 5, 60}},     {11, 6, {6, 65, 28}},
    {11, 7, {6, 93, 49}},  {11, 8, {6, 142, 54}}, {11, 9, {6, 196, 40}},  {11, 10, {6, 236, 20}},
    {0, 0, {7, 1, 17}},    {11, 11, {7, 18, 61}}, {14, 12, {7, 79, 18}},  {11, 13, {7, 97, 49}},
    {11, 14, {7, 146, 61}}, {14, 15, {7, 207, 49}}, {0, 0, {8, 1, 8}},
    {16, 16, {8, 9, 5}, 1000}, {0, 0, {8, 14, 6}, 500}, {0, 0, {8, 20, 14}, 1000},
    {11, 17, {8, 34, 35}},
};
constexpr TypeStep kPage4[] = {
    {16, 4, {8, 69, 55}}, {11, 5, {8, 124, 59}}, {11, 6, {8, 183, 57}},
    {11, 7, {8, 240, 16}}, {0, 0, {9, 1, 43}},   {11, 8, {9, 44, 16}},
};
constexpr TypeStep kPage5[] = {
    {16, 4, {9, 60, 53}},   {11, 5, {9, 113, 58}}, {11, 6, {9, 171, 56}}, {11, 7, {9, 227, 29}},
    {0, 0, {10, 1, 31}},    {11, 8, {10, 32, 59}}, {11, 9, {10, 91, 59}}, {11, 10, {10, 150, 39}},
};
constexpr TypeStep kPage6[] = {
    {16, 4, {10, 189, 48}}, {11, 5, {10, 237, 19}}, {0, 0, {11, 1, 38}}, {11, 6, {11, 39, 57}},
    {11, 7, {11, 96, 9}},   {16, 8, {11, 105, 56}}, {11, 9, {11, 161, 36}},
};

void TypePage(int page) {
  const auto type = [page](std::span<const TypeStep> steps) {
    for (const TypeStep& step : steps) {
      if (step.column != 0) GoTo(step.column, step.row);
      Type(page, Piece(step.piece));
      if (step.pause_ms != 0) WaitWithKeyCheck(step.pause_ms);
    }
  };
  switch (page) {
    case 1: type(kPage1); break;
    case 2: type(kPage2); break;
    case 3: type(kPage3); break;
    case 4: type(kPage4); break;
    case 5: type(kPage5); break;
    case 6: type(kPage6); break;
    default: break;
  }
}

// The footers' digits as they change before a page: positions in block 5 (38..51 is the
// first footer, 52..61 the second). A change stays for the later pages.
struct FooterDigit {
  int page;
  std::size_t position;
  char digit;
};
constexpr FooterDigit kFooterDigits[] = {
    {2, 39, '8'}, {2, 61, '3'},
    {3, 38, '2'}, {3, 39, '0'}, {3, 61, '5'},
    {4, 39, '5'}, {4, 60, '5'}, {4, 61, '0'},
    {5, 38, '1'}, {5, 39, '7'}, {5, 42, '1'}, {5, 43, '0'}, {5, 60, '7'}, {5, 61, '2'},
    {6, 43, '1'}, {6, 59, '8'}, {6, 60, '0'}, {6, 61, '3'},
};

void SetFooterDigits(int page) {
  for (const FooterDigit& d : kFooterDigits)
    if (d.page == page) Blocks()[4][d.position - 1] = d.digit;
}

void PrepareBlocks() {
  Blocks().assign(intro_text::kBlockCount, std::string());
  for (int i = 1; i <= intro_text::kBlockCount; ++i)
    Blocks()[i - 1] = ConvertText(intro_text::UnscrambleBlock(i));
}

// Screen 0: paragraphs written under the start-up lines, in the start attribute, without
// clearing (the screen scrolls when they reach the bottom).
void ScreenWelcome() {
  pc::TextScreen& screen = TheMachine().Screen();
  screen.SetAttribute(TheRun().startAttribute);
  NextRow();
  NextRow();
  GoTo(30, screen.Row());
  Show({1, 2, 22});
  Repeat(Decoration(), 2);
  NextRow();
  GoTo(6, screen.Row());
  Show({1, 24, 232});
  Show({2, 1, 60});
  Write(Decoration());
  NextRow();
  GoTo(6, screen.Row());
  Show({2, 61, 195});
  Show({3, 1, 104});
  Show({34, 167, 15});
  Repeat(Decoration(), 6);
  NextRow();
  GoTo(18, screen.Row());
  Show({3, 105, 46});
  ReadKeyCode();  // any key goes on, Esc too
}

// Screen 1: a sheet of paper in a typewriter, six pages typed onto it ever faster.
void ScreenTypewriter() {
  SetBody();
  ClearScreen();
  GoTo(1, 24);
  WriteChar(219);
  GoTo(80, 24);
  WriteChar(219);
  GoTo(1, 1);
  InsertLine();  // pushes both blocks to row 25 without writing its last cell

  SetInverse();
  GoTo(1, 1);
  Write("     ");
  Show({3, 151, 70});
  Write(".    ");
  SetBody();

  GoTo(1, 2);
  Write("────╥"_mz);
  Repeat("─"_mz, 71);
  Write("┐"_mz);
  GoTo(5, 3);
  Write("║"_mz);
  GoTo(77, 3);
  Write("├─┐"_mz);
  for (int row = 4; row <= 22; ++row) {
    GoTo(5, row);
    Write("║"_mz);
    GoTo(77, row);
    Write("│ │"_mz);
  }
  GoTo(1, 23);
  Write("───┬╨┬"_mz);
  Repeat("─"_mz, 70);
  Write("┘ │ "_mz);
  Write("───┘ └"_mz);
  Repeat("─"_mz, 71);
  Write("─┘"_mz);

  GoTo(33, 9);
  Show({3, 248, 8});
  Show({4, 1, 9});
  GoTo(47, 15);
  Show({4, 10, 12});
  GoTo(9, 22);
  Show({4, 22, 20});
  GoTo(56, 22);
  Show({4, 42, 18});

  for (int page = 1; page <= 7; ++page) {
    IntroHint(HintA());
    WaitForSpace();
    IntroHint(HintB());
    for (int row = 4; row <= 22; ++row) {
      GoTo(6, row);
      Write(SheetClearing());
    }
    SetFooterDigits(page);
    GoTo(9, 22);
    Show({5, 38, 14});
    GoTo(64, 22);
    Show({5, 52, 10});
    TypePage(page);
    GoTo(1, 25);
  }
  SheetClearing().assign(80, ' ');
  ClearRows(2);
}

// Screen 2: six paragraphs, continuation rows indented by two spaces.
void ScreenParagraphs() {
  GoTo(8, 4);
  Show({11, 197, 59}); Show({12, 1, 6}); NextRow();
  Write("  "); Show({12, 7, 40});
  GoTo(8, 7);
  Show({12, 47, 68}); NextRow();
  Write("  "); Show({12, 115, 75}); NextRow();
  Write("  "); Show({12, 190, 57});
  GoTo(8, 10);
  Show({12, 247, 9}); Show({13, 1, 56}); NextRow();
  Write("  "); Show({13, 57, 72}); NextRow();
  Write("  "); Show({13, 129, 33});
  GoTo(8, 13);
  Show({13, 162, 70}); NextRow();
  Write("  "); Show({13, 232, 24}); Show({14, 1, 52}); NextRow();
  Write("  "); Show({14, 53, 45});
  GoTo(3, 16);
  Show({14, 98, 74}); NextRow();
  Write("  "); Show({14, 172, 76}); NextRow();
  Write("  "); Show({14, 248, 8}); Show({15, 1, 8});
  GoTo(8, 19);
  Show({15, 9, 70}); NextRow();
  Write("  "); Show({15, 79, 77}); NextRow();
  Write("  "); Show({15, 156, 61});
  IntroHint(HintA());
  WaitForSpace();
}

// Screen 3, with its heading that stays for the screens after it; Enter opens 3a.
bool ScreenMethod() {
  ClearRows(2);
  GoTo(19, 2);
  SetInverse();
  Write("   "); Show({15, 217, 39}); Show({16, 1, 4}); Write("   ");
  SetBody();
  GoTo(27, 4);
  Show({16, 13, 27});
  GoTo(6, 6);
  Show({16, 5, 72}); NextRow();
  Show({16, 77, 73}); NextRow();
  Show({16, 150, 67}); NextRow();
  Show({16, 217, 39}); Show({17, 1, 38}); NextRow();
  Show({17, 39, 77}); NextRow();
  Show({17, 116, 79}); Write(" ");  // the row is full: output goes on at column 1
  Show({17, 195, 61}); Show({18, 1, 10}); NextRow();
  Show({18, 11, 52});
  GoTo(6, 14);
  Show({18, 63, 66}); NextRow();
  Show({18, 129, 76}); NextRow();
  Show({18, 205, 51}); Show({19, 1, 22}); NextRow();
  Show({19, 23, 73}); NextRow();
  Show({19, 96, 76}); NextRow();
  Show({19, 172, 73}); NextRow();
  Show({19, 245, 11}); Show({20, 1, 59}); NextRow();
  Show({20, 60, 38});
  GoTo(6, 22);
  Show({20, 98, 66}); NextRow();
  Show({20, 164, 35});
  IntroHint(HintC());
  return WaitForSpaceOrEnter();
}

void ScreenMethodMore() {
  ClearRows(6);
  GoTo(6, 6);
  Show({21, 19, 73}); Write("  "); Show({21, 92, 52});
  GoTo(6, 8);
  Show({21, 144, 70}); NextRow();
  Show({21, 214, 42}); Show({22, 1, 35}); NextRow();
  Show({22, 36, 76}); NextRow();
  Show({22, 112, 74}); NextRow();
  Show({22, 186, 56});
  GoTo(11, 13);
  Show({22, 242, 14}); Show({23, 1, 5});
  GoTo(6, 14);
  Show({23, 6, 36}); NextRow();
  Show({23, 42, 70}); NextRow();
  Show({23, 112, 78});
  GoTo(4, 17);
  Show({23, 190, 66}); Show({24, 1, 6}); NextRow();
  Show({24, 7, 73});
  GoTo(4, 19);
  Show({24, 80, 76}); NextRow();
  Show({24, 156, 78});
  GoTo(4, 21);
  Show({24, 234, 22}); Show({25, 1, 32});
  GoTo(6, 22);
  Show({25, 33, 46}); Write("    "); Write(CreditsPiece(1));
  GoTo(56, 23);
  Write(ConvertText(CreditsPiece(2)));
  GoTo(56, 24);
  Write(ConvertText(CreditsPiece(3)));
  IntroHint(HintA());
  WaitForSpace();
}

// Screen 4; Enter opens 4a.
bool ScreenProgram() {
  ClearRows(4);
  GoTo(37, 4);
  Show({25, 131, 8});
  GoTo(6, 6);
  Show({25, 139, 74}); Write(" ");
  Show({25, 213, 43}); Show({26, 1, 36}); Write(" ");
  Show({26, 37, 79}); Write(" ");
  Show({26, 116, 75}); NextRow();
  Show({26, 191, 65}); Show({27, 1, 8}); NextRow();
  Show({27, 9, 72}); NextRow();
  Show({27, 81, 13});
  GoTo(40, 13);
  Show({27, 94, 41});
  GoTo(6, 15);
  Show({27, 135, 70}); NextRow();
  Show({27, 205, 51}); Show({28, 1, 19}); NextRow();
  Show({28, 20, 72}); NextRow();
  Show({28, 92, 74}); NextRow();
  Show({28, 166, 72}); NextRow();
  Show({28, 238, 18}); Show({29, 1, 52}); NextRow();
  Show({29, 53, 42});
  GoTo(32, 23);
  Show({29, 95, 49});
  IntroHint(HintC());
  return WaitForSpaceOrEnter();
}

void ScreenProgramMore() {
  ClearRows(6);
  GoTo(6, 6);
  Show({29, 144, 73}); Write("  "); Show({29, 217, 39}); Show({30, 1, 5});
  GoTo(6, 9);
  Show({30, 6, 30}); NextRow();
  Show({30, 36, 40}); NextRow();
  Show({30, 76, 26});
  GoTo(7, 12);
  Show({30, 102, 19});
  GoTo(7, 13);
  Show({30, 121, 24});
  GoTo(7, 14);
  Show({30, 145, 39}); NextRow();
  Show({30, 184, 72}); Show({31, 1, 4}); NextRow();
  Show({31, 5, 73});
  GoTo(4, 17);
  Show({31, 78, 61}); NextRow();
  Show({31, 139, 72});
  GoTo(4, 19);
  Show({31, 211, 21});
  GoTo(6, 21);
  Show({31, 232, 24}); Show({32, 1, 33});
  GoTo(60, 22);
  Write(CreditsPiece(1));
  GoTo(56, 23);
  Write(ConvertText(CreditsPiece(2)));
  GoTo(61, 24);
  Write(ConvertText(CreditsPiece(3)));
  IntroHint(HintA());
  WaitForSpace();
}

// Screen 5, the closing one: Space returns to start-up.
void ScreenClosing() {
  ClearRows(4);
  GoTo(9, 4);
  Show({32, 34, 39}); Write("\n\n\r   "); Show({32, 73, 34}); NextRow();
  Write("   "); Show({32, 107, 40}); NextRow();
  Write("   "); Show({32, 147, 73});
  GoTo(7, 9);
  Show({32, 220, 36}); Show({33, 1, 25}); Write("\n\n\r   "); Show({33, 26, 75}); NextRow();
  Write("   "); Show({33, 101, 42});
  GoTo(48, 13);
  Show({33, 143, 17});
  GoTo(47, 14);
  Show({34, 152, 13}); Write(kTwoCharacterLiteral); Show({34, 164, 3});
  GoTo(45, 15);
  Show({33, 160, 31});
  GoTo(43, 16);
  Show({33, 191, 22});
  GoTo(17, 17);
  Show({33, 213, 13});
  GoTo(15, 18);
  Show({33, 226, 17});
  GoTo(16, 19);
  Write(CreditsPiece(1));
  GoTo(12, 20);
  Write(ConvertText(CreditsPiece(2)));
  GoTo(17, 21);
  Write(ConvertText(CreditsPiece(3)));
  GoTo(9, 23);
  Show({33, 243, 13}); Show({34, 1, 55}); NextRow();
  Write("   "); Show({34, 56, 58});
  IntroHint(HintD());
  WaitForSpace();
}

}  // namespace

void PlayIntro() {
  PrepareBlocks();
  SheetClearing().assign(71, ' ');
  TheRun().intro.lastPauseDeadline = 0;
  ScreenWelcome();
  ScreenTypewriter();
  ScreenParagraphs();
  if (ScreenMethod()) ScreenMethodMore();
  if (ScreenProgram()) ScreenProgramMore();
  ScreenClosing();
}

}  // namespace tasto
