// The lesson material files of level III, TAST.L32 ... TAST.L35, which users may edit: their
// format, the checks a file must pass, and the random choice of a lesson's material.
//
// Format. Plain text of Mazovia bytes in lines. A line ends with CR LF (a lone LF or a lone
// CR is taken as a line end too, so that a file saved by a modern editor still reads); the
// last line may lack its end; a Ctrl-Z byte (26) ends the text, as DOS editors leave one at
// the end. TAST.L32, TAST.L33 and TAST.L34 are line files: every non-empty line is one item
// (words or a sentence). TAST.L35 is the paragraph file: paragraphs of 1 to 10 lines, each
// followed by an end line, a line whose first five characters are "*****" (the rest of that
// line is ignored). Paragraphs are numbered from 0 in file order; up to 10 lines after the
// last end line are allowed and never drawn. No line of any file has more than 79
// characters, and every file has at least 3 lines.
//
// Every file is read whole through ReadProgramFile, so a file that cannot be opened or read
// (a folder, a pipe or device, a file over kMaxMaterialFileBytes) ends the program in the
// run-time error stop with its DOS error number. The pick operations
// check the file again before they draw (it may have been edited since start-up): a broken
// file is reported with the start-up check's message and the program stops, as at start-up;
// nothing here can hang or read past a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tasto {

inline constexpr std::string_view kParagraphFileName = "TAST.L35";
inline constexpr std::size_t kMaxMaterialLineLength = 79;  // 80 characters or more is a fault
inline constexpr std::size_t kMinMaterialLines = 3;
inline constexpr std::size_t kMaxParagraphLines = 10;     // 11 lines or more is a fault
// The largest lesson file that is read; a larger one ends in the run-time error stop.
inline constexpr std::size_t kMaxMaterialFileBytes = 4 * 1024 * 1024;

// The lines of a file's content, without their line ends.
std::vector<std::string> SplitMaterialLines(std::string_view content);

// Does this line end a paragraph (its first five characters are "*****")?
bool IsParagraphEnd(std::string_view line);

// Is this Mazovia code a character that can stand in a line to be typed: one with a row in
// the character-to-key table (LookUpCharKey), but backspace and Enter? That is the 45
// unshifted and 45 shifted characters of the typing keys, the space and the 18 Polish
// letters; tab, the other control codes, ` ~ \ | and the codes above 127 other than the
// Polish letters are not.
bool IsMaterialCharacter(std::uint8_t code);

// What is wrong with a lesson file, in the order the checks are made.
enum class MaterialFault {
  kNone,
  kMissing,             // the file is not in the program's directory (start-up check)
  kNoParagraphEnd,      // TAST.L35 only: no end line at all
  kTooFewLines,         // fewer than 3 lines
  kLineTooLong,         // a line of 80 characters or more
  kEmptyParagraph,      // TAST.L35 only: an end line with no line before it in its paragraph
  kParagraphTooLong,    // TAST.L35 only: 11 lines or more before an end line (or file end)
  // The two below go beyond the classic checks. Without them a line file of fewer than three
  // different non-empty lines would leave the draw looping for ever, and a character that no
  // key types would leave the exercise without a key to ask for.
  kTooFewDifferentLines,  // line files only: fewer than 3 different non-empty lines
  kForbiddenCharacter,    // a character IsMaterialCharacter refuses in a line that is typed
};

struct MaterialCheck {
  MaterialFault fault = MaterialFault::kNone;
  std::size_t line = 0;  // 1-based line of the fault where it has one (line, paragraph, character)
  // kForbiddenCharacter: where the character stands in its line (1-based) and its code, so
  // that an invisible one (a tab) can be found.
  std::size_t column = 0;
  std::uint8_t code = 0;
};

// Checks a file's content (not kMissing, which is the caller's look-up) and returns the first
// fault in this order: kNoParagraphEnd (paragraph file), kTooFewLines, kLineTooLong (the first
// such line), then for the paragraph file the first kEmptyParagraph or kParagraphTooLong in
// file order (kParagraphTooLong's line is the 11th line of that paragraph), then
// kTooFewDifferentLines (line files), then kForbiddenCharacter (the first such line; in the
// paragraph file only lines of paragraphs count, not end lines nor lines after the last end
// line).
MaterialCheck CheckMaterialContent(std::string_view content, bool paragraph_file);

// The one-line message for a fault of the file named file_name ("TAST.L32" ... "TAST.L35"),
// in Mazovia bytes, without a line end; it holds no Polish letters. Empty for kNone. E.g.
// "Nie moge znalesc pliku TAST.L33..." or "Blad w pliku TAST.L32 - za malo linii (3 to minimum)."
std::string MaterialFaultMessage(std::string_view file_name, const MaterialCheck& check);

// The end of the program on a broken lesson file: writes the message and a line end at the
// cursor, gives the keyboard vector back and ends the program with kBrokenFileExitCode
// (BrokenFileStop: the window stays until the user has seen the message).
[[noreturn]] void StopOnBrokenMaterial(std::string_view file_name, const MaterialCheck& check);

// Three lines of a line file as one text for the exercise.
struct MaterialLines {
  std::string text;        // line, CR, line, CR, line, CR (Mazovia; CR is code 13); <= 240 chars
  int characterCount = 0;  // the length of text: every character and every CR (Enter)
};

// Draws three different non-empty lines of file_name (TAST.L32, TAST.L33 or TAST.L34) with
// the program's random generator: for each slot a line number below the file's line count is
// drawn, and drawn again while that line is empty or equal (byte for byte) to a line already
// taken. The same seed gives the same lines.
MaterialLines PickMaterialLines(std::string_view file_name);

// One paragraph of TAST.L35 for the long-text exercise.
struct MaterialParagraph {
  std::uint8_t number = 0;  // 0..255: with more than 256 paragraphs only the first 256 are drawn
  int characterCount = 0;   // the sum over the paragraph's lines of the line's length plus 1
};

// Draws a paragraph number below the count of end lines of TAST.L35 (its low 8 bits), with
// the program's random generator, and counts that paragraph's characters.
MaterialParagraph PickMaterialParagraph();

// The lines of paragraph number of TAST.L35 (1 to 10 lines, without line ends; the caller
// appends the Enter of each), read from the file now. Empty only when the file no longer has
// that paragraph (it was edited after the paragraph was drawn); a file that has become broken
// stops the program as the pick operations do.
std::vector<std::string> ReadMaterialParagraph(std::uint8_t number);

}  // namespace tasto
