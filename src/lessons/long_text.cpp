// Lesson 35: a paragraph of TAST.L35 typed over up to ten lines, judged as in mode
// TextWithoutHints, with a mark for every column of every line.
#include <array>
#include <string>
#include <vector>

#include "lessons/exercise.h"
#include "material/lesson_files.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace tasto {

namespace {

constexpr int kMaxLines = 10;
constexpr int kMaxColumns = 80;

// Line L of the paragraph (1-based) stands on row 2L + 2, its arrows on row 2L + 3.
int ArrowRow(int line) { return 2 * line + 3; }

// The paragraph's positions: line by line, column by column, each line ending in its Enter.
class ParagraphPositions final : public TypedPositions {
 public:
  ParagraphPositions(ExerciseRun& run, const std::vector<std::string>& lines) : run_(run), lines_(lines) {
    SyncArrow();
    TakeKey();
  }

  bool Done() const override { return line_ > LineCount(); }
  bool AtFirst() const override { return line_ == 1 && column_ == 1; }
  int Position() const override {
    int before = 0;
    for (int line = 1; line < line_; ++line) before += static_cast<int>(lines_[Index(line - 1)].size());
    return before + column_;
  }
  std::uint8_t ExpectedKey() const override { return expected_; }
  void Mark(bool right) override { right_[Index(line_)][Index(column_)] = right; }
  void MoveOn() override {
    if (expected_ == pc::scan::kEnter) {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    SyncArrow();
    if (line_ <= LineCount()) TakeKey();
  }
  bool StepBack() override {
    EraseArrow(run_);
    if (column_ == 1) {
      // Back onto the previous line's break, one column after its last character.
      --line_;
      column_ = static_cast<int>(lines_[Index(line_ - 1)].size());
    } else {
      --column_;
    }
    SyncArrow();
    DrawArrow(run_, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
    TakeKey();
    return right_[Index(line_)][Index(column_)];
  }

 private:
  static std::size_t Index(int k) { return static_cast<std::size_t>(k); }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  void TakeKey() {
    const std::string& line = lines_[Index(line_ - 1)];
    LookUpCharKey(static_cast<std::uint8_t>(line[Index(column_ - 1)]), expected_, run_.required,
                  TheRun().polishLetters);
  }
  void SyncArrow() {
    run_.arrowColumn = column_;
    run_.arrowRow = ArrowRow(line_);
  }

  ExerciseRun& run_;
  const std::vector<std::string>& lines_;
  int line_ = 1, column_ = 1;
  std::uint8_t expected_ = 0;
  std::array<std::array<bool, kMaxColumns + 1>, kMaxLines + 1> right_{};  // [line][column]
};

}  // namespace

void RunLongText(ExerciseRun& run, std::uint8_t paragraph) {
  // Each stored line is the file's line with its Enter; characters that no key types are
  // left out, as in the other modes.
  std::vector<std::string> lines;
  for (const std::string& file_line : ReadMaterialParagraph(paragraph)) {
    std::string line;
    for (char c : file_line)
      if (LookUpCharKey(static_cast<std::uint8_t>(c))) line += c;
    if (TheRun().settings.polishMode == PolishMode::kPlainLetters) line = ConvertText(line);
    lines.push_back(line.substr(0, kMaxColumns - 1) + '\r');
    if (lines.size() == kMaxLines) break;
  }
  const int line_count = static_cast<int>(lines.size());
  if (line_count == 0) return;

  SetColours(ScreenElement::KolorTekstu);
  for (int k = 1; k <= line_count; ++k) {
    GoTo(1, 2 * k + 2);
    const std::string& line = lines[static_cast<std::size_t>(k - 1)];
    Write(ConvertText(std::string_view(line).substr(0, line.size() - 1)));
  }

  ParagraphPositions positions(run, lines);
  TypeWithBackspace(run, ExerciseMode::LongText, positions);
}

}  // namespace tasto
