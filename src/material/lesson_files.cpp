#include "material/lesson_files.h"

#include <algorithm>
#include <set>

#include "dos/run_time_error.h"
#include "input/keyboard_hook.h"
#include "keyboard/char_key_table.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "screen/screen.h"

namespace tasto {

namespace {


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
  content = content.substr(0, content.find(static_cast<char>(pc::chr::kCtrlZ)));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(content.substr(start));
      break;
    }
    lines.emplace_back(content.substr(start, end - start));
    start = end + 1;
    if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
  }
  return lines;
}

bool IsParagraphEnd(std::string_view line) { return line.starts_with("*****"); }

bool IsMaterialCharacter(std::uint8_t code) {
  // Backspace and Enter have rows too, but in a file they are no characters of a line.
  return code != pc::chr::kBackspace && code != pc::chr::kEnter && LookUpCharKey(code).has_value();
}

MaterialCheck CheckMaterialContent(std::string_view content, bool paragraph_file) {
  const std::vector<std::string> lines = SplitMaterialLines(content);
  if (paragraph_file && std::none_of(lines.begin(), lines.end(), IsParagraphEnd))
    return {MaterialFault::kNoParagraphEnd, 0};
  if (lines.size() < kMinMaterialLines) return {MaterialFault::kTooFewLines, 0};
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() > kMaxMaterialLineLength) return {MaterialFault::kLineTooLong, i + 1};

  // The lines that can be typed: every line of a line file, the paragraphs' lines of the
  // paragraph file.
  std::vector<std::size_t> typed;
  if (paragraph_file) {
    std::size_t in_paragraph = 0;
    std::size_t last_end = 0;  // lines up to this index belong to paragraphs
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (IsParagraphEnd(lines[i])) {
        if (in_paragraph == 0) return {MaterialFault::kEmptyParagraph, i + 1};
        in_paragraph = 0;
        last_end = i + 1;
      } else if (++in_paragraph > kMaxParagraphLines) {
        return {MaterialFault::kParagraphTooLong, i + 1};
      }
    }
    for (std::size_t i = 0; i < last_end; ++i)
      if (!IsParagraphEnd(lines[i])) typed.push_back(i);
  } else {
    std::set<std::string_view> different;
    for (const std::string& line : lines)
      if (!line.empty()) different.insert(line);
    if (different.size() < 3) return {MaterialFault::kTooFewDifferentLines, 0};
    for (std::size_t i = 0; i < lines.size(); ++i) typed.push_back(i);
  }
  for (std::size_t i : typed)
    for (std::size_t j = 0; j < lines[i].size(); ++j) {
      const auto code = static_cast<std::uint8_t>(lines[i][j]);
      if (!IsMaterialCharacter(code)) return {MaterialFault::kForbiddenCharacter, i + 1, j + 1, code};
    }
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
