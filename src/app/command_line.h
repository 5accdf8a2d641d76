// The command lines of the three programs, read with CLI11. Each Parse… function takes the
// arguments after the program's name and either fills in what the program is to do and
// returns nothing, or returns the exit code the program ends with at once: 0 after --help
// or --version (their text on out), 2 after a usage error (the reason and a usage line on
// err).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "pc/scripted/scripted_machine.h"
#include "run/settings.h"

namespace tasto::app {

// The program's version, as --version and the package state it.
extern const char* const kVersion;

// tastopisarz [--no-intro | --intro] [--polish-letters=right-alt|other-hand-alt] [--terminal]
// The choices the command line leaves unset come from the preferences file.
struct WindowCommand {
  bool no_intro = false;
  bool intro = false;  // plays the introduction whatever the preferences say
  std::optional<PolishLetterAlt> polish_letters;
  bool terminal = false;  // in the terminal rather than a window
};
std::optional<int> ParseWindowCommand(const std::vector<std::string>& args, WindowCommand& command,
                                      std::ostream& out, std::ostream& err);

// tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] [--no-intro | --intro]
//                    [--polish-letters=right-alt|other-hand-alt] DIR SCRIPT
struct ReplayCommand {
  std::optional<unsigned> seed;
  std::uint64_t start_time_of_day_ms = 12ull * 3600 * 1000;
  pc::DisplayCard card = pc::DisplayCard::kVga;
  bool no_intro = false;
  bool intro = false;
  std::optional<PolishLetterAlt> polish_letters;
  std::string dir;     // the program's folder
  std::string script;  // the script file
};
std::optional<int> ParseReplayCommand(const std::vector<std::string>& args, ReplayCommand& command,
                                      std::ostream& out, std::ostream& err);

// tastopisarz-text (--to-utf8 FILE | --from-utf8 FILE) [-o OUTPUT]
struct TextCommand {
  bool to_utf8 = false;  // else from UTF-8
  std::string input;
  std::optional<std::string> output;  // none: standard output
};
std::optional<int> ParseTextCommand(const std::vector<std::string>& args, TextCommand& command,
                                    std::ostream& out, std::ostream& err);

// A time of day as HH:MM:SS.hh, in milliseconds since midnight.
std::optional<std::uint64_t> ParseTimeOfDay(const std::string& text);

}  // namespace tasto::app

namespace tasto::app {

// tastopisarz-postepy [DIR] [--html FILE | --csv [--klawisze] | --json] [-o FILE] [--otworz]
// tastopisarz-postepy [DIR] --import FILE
// tastopisarz-postepy --klasa DIR... [--csv | --html FILE] [-o FILE]
struct ProgressCommand {
  enum class Format { kText, kHtml, kCsv, kJson };
  Format format = Format::kText;
  std::optional<std::string> dir;     // none: the folder the program itself would use
  std::optional<std::string> output;  // -o, or the FILE of --html; none: standard output
  bool key_table = false;             // --klawisze: the CSV of key totals rather than runs
  bool open = false;                  // --otworz: the HTML report opened (xdg-open)
  std::optional<std::string> import_file;
  std::vector<std::string> class_dirs;  // --klasa
};
std::optional<int> ParseProgressCommand(const std::vector<std::string>& args, ProgressCommand& command,
                                        std::ostream& out, std::ostream& err);

}  // namespace tasto::app

namespace tasto::app {

// tastopisarz-serwer [--listen ADDR:PORT] [--page DIR] [--data DIR | --database URL] [--rate-per-address N]
//                    [--trust-proxy] [dodaj-nauczyciela NAME]
struct ServerCommand {
  std::string listen = "127.0.0.1:8080";
  std::string page;  // empty: the installed page
  std::string data = "/var/lib/tastopisarz";
  std::string database;  // a postgresql:// URL: the records there rather than in data
  int rate_per_address = 30;
  bool trust_proxy = false;
  std::optional<std::string> add_teacher;  // dodaj-nauczyciela NAME
};
std::optional<int> ParseServerCommand(const std::vector<std::string>& args, ServerCommand& command,
                                      std::ostream& out, std::ostream& err);

}  // namespace tasto::app
