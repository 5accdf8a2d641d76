/*
 * Converts lesson text between UTF-8 and Mazovia bytes and carries a whole run from input to
 * output. Both converters walk their input once, keep the line and column of the next character,
 * and return through Fault at the first one they refuse. ConvertMaterialFile reads the entire
 * input into memory, converts it, and turns to the output only when the result is ok, so a refused
 * character leaves the output untouched.
 */
#include "material/text_convert.h"

#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>

#include "files/safe_file.h"
#include "material/lesson_files.h"
#include "pc/key_codes.h"
#include "text/code_page.h"
#include "text/messages.h"

namespace tasto {

namespace {


std::string CodePoint(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// How a refused character is named in a message: its code point, and the character itself
// when it is visible.
std::string Describe(char32_t c) {
  std::string name = CodePoint(c);
  // Space, the controls, DEL and the C1 range get the code point alone, so a tab is named U+0009
  // while é is named U+00E9 'é'.
  if (c > 32 && c != 127 && !(c >= 0x80 && c < 0xA0)) {
    name += " '";
    text::AppendUtf8(name, c);
    name += "'";
  }
  return name;
}

// Starts from a fresh result, so the output a converter had gathered before the fault is dropped.
MaterialConversion Fault(std::size_t line, std::size_t column, std::string problem) {
  MaterialConversion result;
  result.ok = false;
  result.line = line;
  result.column = column;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

MaterialConversion MaterialFromUtf8(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  MaterialConversion result;
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < utf8.size();) {
    if (utf8[i] == '\r' || utf8[i] == '\n') {
      // The whole && chain is the condition: CR LF moves on by 2, a lone CR or LF by 1, so CR CR
      // LF makes two line ends.
      i += utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
      result.output += "\r\n";
      ++line;
      column = 1;
      continue;
    }
    // DecodeUtf8 moves i past the character it reads; the loop has no step of its own.
    const std::optional<char32_t> c = text::DecodeUtf8(utf8, i);
    if (!c) return Fault(line, column, text::Tr("malformed UTF-8"));
    const std::optional<unsigned char> code = text::UnicodeToMazovia(*c);
    if (!code) return Fault(line, column, text::Tr("%s has no Mazovia code", {Describe(*c)}));
    if (!IsMaterialCharacter(*code))
      return Fault(line, column,
                   text::Tr("%s is not a character that a key of the course types", {Describe(*c)}));
    // column is the place this character would take, so with a limit of 79 the 79th is accepted
    // and the 80th refused at column 80. Line ends are handled above and never count.
    if (column > kMaxMaterialLineLength)
      return Fault(line, column,
                   text::Tr("line longer than %s characters", {std::to_string(kMaxMaterialLineLength)}));
    result.output += static_cast<char>(*code);
    ++column;
  }
  return result;
}

MaterialConversion MaterialToUtf8(std::string_view mazovia) {
  while (mazovia.ends_with(static_cast<char>(pc::chr::kCtrlZ))) mazovia.remove_suffix(1);
  MaterialConversion result;
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < mazovia.size(); ++i) {
    // Unsigned, so that codes from 128 up compare and print as 128 to 255 and not as negative
    // numbers.
    const auto code = static_cast<std::uint8_t>(mazovia[i]);
    if (code == '\r' || code == '\n') {
      // Steps onto the LF; the loop's own ++i then passes it, and the pair counts as one line end.
      if (code == '\r' && i + 1 < mazovia.size() && mazovia[i + 1] == '\n') ++i;
      result.output += '\n';
      ++line;
      column = 1;
      continue;
    }
    if (!IsMaterialCharacter(code)) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", code);
      // A control byte is the control character in the text, whatever glyph a screen gives it.
      const char32_t c = code < 32 || code == 127 ? char32_t{code} : char32_t{text::MazoviaToUnicode(code)};
      return Fault(
          line, column,
          text::Tr("byte %s (%s) is not a character that a key of the course types", {byte, Describe(c)}));
    }
    text::AppendUtf8(result.output, text::MazoviaToUnicode(code));
    ++column;
  }
  return result;
}

namespace {

// The largest input read (the material files are some tens of KB).
constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

// A file name as a message shows it: valid UTF-8 as it is, every other byte and every
// control character as \xNN, so that no message carries raw bytes to the terminal.
std::string Shown(std::string_view name) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t start = i;
    const std::optional<char32_t> c = text::DecodeUtf8(name, i);
    if (c && *c >= 32 && *c != 127 && !(*c >= 0x80 && *c < 0xA0)) {
      shown.append(name.substr(start, i - start));
      continue;
    }
    // One byte is escaped before decoding is tried again: C2 85 decodes to the control U+0085 and
    // gives \xC2, then the lone 85 is malformed and gives \x85.
    i = start + 1;
    char byte[8];
    std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(name[start]));
    shown += byte;
  }
  return shown;
}

// Standard input whole, up to the cap; false when it holds more or cannot be read.
bool ReadAll(std::istream& in, std::string& content, std::string& error) {
  char buffer[1 << 16];
  // The last, short block makes read fail yet leaves gcount above 0, so it is still appended; the
  // next read yields 0 and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    // Tested before the append, so content never grows past the cap; exactly 16 MiB passes.
    if (content.size() + static_cast<std::size_t>(in.gcount()) > kMaxInputBytes) {
      error = text::Tr("larger than the limit");
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  // End of input sets only eofbit and failbit, so badbit tells a real read error from it.
  if (in.bad()) {
    error = text::Tr("read failed");
    return false;
  }
  return true;
}

}  // namespace

int ConvertMaterialFile(bool to_utf8, const std::string& input, const std::optional<std::string>& output,
                        std::istream& in, std::ostream& out, std::ostream& err,
                        std::optional<int> out_descriptor) {
  const std::string shown_input = input == "-" ? text::TrS("standard input") : Shown(input);
  std::string content;
  if (input == "-") {
    std::string error;
    if (!ReadAll(in, content, error)) {
      err << text::Tr("%s: cannot read: %s", {shown_input, error}) << "\n";
      return 3;
    }
  } else {
    files::ReadResult read = files::ReadRegularFile(input, kMaxInputBytes);
    if (!read.outcome.ok()) {
      err << text::Tr("%s: cannot read: %s", {shown_input, files::Describe(read.outcome)}) << "\n";
      return 3;
    }
    content = std::move(read.content);
  }

  const MaterialConversion converted = to_utf8 ? MaterialToUtf8(content) : MaterialFromUtf8(content);
  if (!converted.ok) {
    err << shown_input << ":" << converted.line << ":" << converted.column << ": " << converted.problem << "\n";
    return 1;
  }
  if (!output || *output == "-") {
    if (out_descriptor) {
      const files::Outcome written = files::WriteToDescriptor(*out_descriptor, converted.output);
      if (written.ok()) return 0;
      err << text::Tr("standard output: cannot write: %s", {files::Describe(written)}) << "\n";
      return 3;
    }
    // Flushed here so that a write error shows in the stream's state before the exit code is
    // chosen.
    out << converted.output << std::flush;
    if (out) return 0;
    err << text::Tr("standard output: cannot write") << "\n";
    return 3;
  }
  const files::Outcome written = files::ReplaceFile(*output, converted.output, files::SpecialTarget::kWriteInto);
  if (!written.ok()) {
    err << text::Tr("%s: cannot write: %s", {Shown(*output), files::Describe(written)}) << "\n";
    return 3;
  }
  return 0;
}

}  // namespace tasto
