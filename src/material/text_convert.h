// The converter between the lesson material files (Mazovia bytes, CR LF line ends) and UTF-8
// text with LF line ends that any modern editor handles. The build makes TAST.L32 ...
// TAST.L35 from data/ with it, and it ships as the command tastopisarz-text so that users
// can edit the files beside the program.
//
// Both directions accept only characters that a lesson can ask for (IsMaterialCharacter)
// and line ends, so whatever converts one way converts back to the same text. A failure
// names the line and column (both from 1, the column counted in characters) of the first
// character at fault, and yields no output.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace tasto {

struct MaterialConversion {
  std::string output;  // empty when !ok
  bool ok = true;
  std::size_t line = 0;    // where the first fault is, from 1
  std::size_t column = 0;
  std::string problem;     // what is wrong there, in a few English words
};

// UTF-8 to Mazovia. LF, CR LF and a lone CR become CR LF; a byte-order mark at the start is
// dropped; a last line without a line end stays without one. Refused: malformed UTF-8, a
// character without a Mazovia code, a character no key types, and a line longer than 79
// characters (the program would refuse the file at start).
MaterialConversion MaterialFromUtf8(std::string_view utf8);

// Mazovia to UTF-8. CR LF, a lone CR and a lone LF become LF; Ctrl-Z bytes at the very end
// (the end mark some DOS editors write, and what pads a file rewritten in place) are
// dropped. Refused: any other byte that is
// not a character a key types. Long lines are let through, so that such a file can be
// turned into UTF-8 and mended.
MaterialConversion MaterialToUtf8(std::string_view mazovia);

// The work of the command tastopisarz-text (src/app/text_tool.h reads its command line):
// converts the file input to UTF-8 (to_utf8) or from UTF-8 into a lesson file. input must
// be a regular file (at most 16 MB); "-" reads in instead. The converted text goes to
// standard output (no output, or "-"): into out_descriptor where one is given (the
// program's own standard output, at its offset: a file opened for appending keeps its
// lines), else into out. An output named by a path goes through files::ReplaceFile (a
// temporary of its own name renamed over output, output's mode kept), so that a failed run
// leaves an existing output as it was; an open descriptor's name (/dev/stdout, /dev/fd/N)
// and a device or a pipe are written into as they are, never replaced, and a read-only file
// is refused. On any failure nothing at all is written. Messages go to err as
// "FILE:LINE:COLUMN: problem", or "FILE: cannot read: reason" / "OUTPUT: cannot write:
// reason" ("standard output: cannot write: Bad file descriptor" when it is closed), a file
// name's bytes that are not valid UTF-8 shown as \xNN. Returns the exit code: 0 done, 1 a
// character at fault, 3 a file that cannot be read or written.
int ConvertMaterialFile(bool to_utf8, const std::string& input, const std::optional<std::string>& output,
                        std::istream& in, std::ostream& out, std::ostream& err,
                        std::optional<int> out_descriptor = std::nullopt);

}  // namespace tasto
