#include "material/lesson_files.h"

#include <algorithm>
#include <array>

#include "dos/run_time_error.h"
#include "input/keyboard_hook.h"
#include "keyboard/char_key_table.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "screen/screen.h"

namespace tasto {

namespace {

// Hands take each line of content in file order, cut as the lesson files are: the text ends at
// a DOS end-of-file mark, and a line at CR, LF or CR LF (a last line without one counts).
template <class Take>
void ForEachMaterialLine(std::string_view content, Take take) {
  content = content.substr(0, content.find(static_cast<char>(pc::chr::kCtrlZ)));
  std::size_t start = 0;
  while (start < content.size()) {
    // Byte by byte: find_first_of searches the set anew for each byte, which made this the
    // start-up check's hottest loop in the page.
    std::size_t end = start;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n') ++end;
    if (end == content.size()) {
      take(content.substr(start));
      return;
    }
    take(content.substr(start, end - start));
    start = end + 1;
    if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
  }
}

// A random number below n, 0 when n is 0.
int RandomBelow(std::size_t n) { return n == 0 ? 0 : Random(static_cast<int>(n)); }

bool IsParagraphFile(std::string_view file_name) { return file_name == kParagraphFileName; }

// Reads and checks a lesson file; a broken one stops the program.
std::vector<std::string> ReadCheckedMaterial(std::string_view file_name) {
  const std::string content = ReadProgramFile(file_name, kMaxMaterialFileBytes);
  const MaterialCheck check = CheckMaterialContent(content, IsParagraphFile(file_name));
  if (check.fault != MaterialFault::kNone) StopOnBrokenMaterial(file_name, check);
  return SplitMaterialLines(content);
}

// The paragraphs of a paragraph file's lines: the lines before each end line.
std::vector<std::vector<std::string>> Paragraphs(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> paragraphs;
  std::vector<std::string> current;
  for (const std::string& line : lines) {
    if (IsParagraphEnd(line)) {
      paragraphs.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(line);
    }
  }
  return paragraphs;  // lines after the last end line belong to no paragraph
}

}  // namespace

std::vector<std::string> SplitMaterialLines(std::string_view content) {
  std::vector<std::string> lines;
  ForEachMaterialLine(content, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

bool IsParagraphEnd(std::string_view line) { return line.starts_with("*****"); }

bool IsMaterialCharacter(std::uint8_t code) {
  // Backspace and Enter have rows too, but in a file they are no characters of a line.
  return code != pc::chr::kBackspace && code != pc::chr::kEnter && LookUpCharKey(code).has_value();
}

MaterialCheck CheckMaterialContent(std::string_view content, bool paragraph_file) {
  // One pass over the lines, noting the first of each fault; the fault reported is then the
  // first in the order of the checks. Every file is checked at each start, so nothing here
  // allocates.
  static const std::array<bool, 256> kTyped = [] {
    std::array<bool, 256> typed{};
    for (int code = 0; code < 256; ++code) typed[code] = IsMaterialCharacter(static_cast<std::uint8_t>(code));
    return typed;
  }();
  std::size_t lines = 0;
  bool has_end = false;
  std::size_t too_long = 0;                    // 1-based line, 0 for none
  MaterialCheck paragraph_fault;               // the first empty or too long paragraph
  std::size_t in_paragraph = 0, last_end = 0;  // lines up to last_end belong to paragraphs
  std::string_view different[3];               // the first three different non-empty lines
  std::size_t different_count = 0;
  MaterialCheck forbidden;  // the first character refused in a line that is not an end line
  ForEachMaterialLine(content, [&](std::string_view line) {
    const std::size_t number = ++lines;
    if (line.size() > kMaxMaterialLineLength && too_long == 0) too_long = number;
    const bool end_line = paragraph_file && IsParagraphEnd(line);
    if (paragraph_file) {
      if (end_line) {
        has_end = true;
        if (in_paragraph == 0 && paragraph_fault.fault == MaterialFault::kNone)
          paragraph_fault = {MaterialFault::kEmptyParagraph, number};
        in_paragraph = 0;
        last_end = number;
      } else if (++in_paragraph > kMaxParagraphLines && paragraph_fault.fault == MaterialFault::kNone) {
        paragraph_fault = {MaterialFault::kParagraphTooLong, number};
      }
    } else if (!line.empty() && different_count < 3 &&
               std::find(different, different + different_count, line) == different + different_count) {
      different[different_count++] = line;
    }
    if (end_line || forbidden.fault != MaterialFault::kNone) return;
    const auto refused = std::find_if(line.begin(), line.end(),
                                      [](char c) { return !kTyped[static_cast<std::uint8_t>(c)]; });
    if (refused != line.end())
      forbidden = {MaterialFault::kForbiddenCharacter, number, static_cast<std::size_t>(refused - line.begin()) + 1,
                   static_cast<std::uint8_t>(*refused)};
  });

  if (paragraph_file && !has_end) return {MaterialFault::kNoParagraphEnd, 0};
  if (lines < kMinMaterialLines) return {MaterialFault::kTooFewLines, 0};
  if (too_long != 0) return {MaterialFault::kLineTooLong, too_long};
  if (paragraph_file && paragraph_fault.fault != MaterialFault::kNone) return paragraph_fault;
  if (!paragraph_file && different_count < 3) return {MaterialFault::kTooFewDifferentLines, 0};
  // In the paragraph file only the lines of paragraphs are typed, not those after the last
  // end line; the first refused line is the first of those, if any.
  if (forbidden.fault != MaterialFault::kNone && (!paragraph_file || forbidden.line < last_end))
    return forbidden;
  return {};
}

std::string MaterialFaultMessage(std::string_view file_name, const MaterialCheck& check) {
  const std::string name(file_name);
  const std::string blad = "Blad w pliku " + name + " - ";
  switch (check.fault) {
    case MaterialFault::kNone: return {};
    case MaterialFault::kMissing: return "Nie moge znalesc pliku " + name + "...";
    case MaterialFault::kNoParagraphEnd: return blad + "brak konca akapitu (linii z gwiazdkami *****).";
    case MaterialFault::kTooFewLines: return blad + "za malo linii (3 to minimum).";
    case MaterialFault::kLineTooLong: return blad + "przekroczona dopuszczalna dlugosc linii (79 znakow).";
    case MaterialFault::kEmptyParagraph: return blad + "pusty akapit.";
    case MaterialFault::kParagraphTooLong:
      return blad + "przekroczona dopuszczalna dlugosc akapitu (10 linii).";
    case MaterialFault::kTooFewDifferentLines:
      return blad + "za malo roznych niepustych linii (3 to minimum).";
    case MaterialFault::kForbiddenCharacter:
      return blad + "niedozwolony znak w linii " + std::to_string(check.line) + ", kolumna " +
             std::to_string(check.column) + " (kod " + std::to_string(check.code) + ").";
  }
  return {};
}

void StopOnBrokenMaterial(std::string_view file_name, const MaterialCheck& check) {
  BrokenFileStop(MaterialFaultMessage(file_name, check));
}

MaterialLines PickMaterialLines(std::string_view file_name) {
  const std::vector<std::string> lines = ReadCheckedMaterial(file_name);
  // The check above guarantees three different non-empty lines, so every slot is filled.
  std::string slots[3];
  for (int slot = 0; slot < 3; ++slot) {
    for (;;) {
      const std::string& line = lines[RandomBelow(lines.size())];
      if (line.empty() || std::find(slots, slots + slot, line) != slots + slot) continue;
      slots[slot] = line;
      break;
    }
  }
  MaterialLines result;
  for (const std::string& slot : slots) result.text += slot + '\r';
  result.characterCount = static_cast<int>(result.text.size());
  return result;
}

MaterialParagraph PickMaterialParagraph() {
  const std::vector<std::vector<std::string>> paragraphs = Paragraphs(ReadCheckedMaterial(kParagraphFileName));
  MaterialParagraph result;
  result.number = static_cast<std::uint8_t>(RandomBelow(paragraphs.size()) & 0xFF);
  for (const std::string& line : paragraphs[result.number])
    result.characterCount += static_cast<int>(line.size()) + 1;
  return result;
}

std::vector<std::string> ReadMaterialParagraph(std::uint8_t number) {
  std::vector<std::vector<std::string>> paragraphs = Paragraphs(ReadCheckedMaterial(kParagraphFileName));
  if (number >= paragraphs.size()) return {};
  return std::move(paragraphs[number]);
}

}  // namespace tasto
