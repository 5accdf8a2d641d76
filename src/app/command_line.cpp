/*
 * Turns the arguments of the Tastopisarz programs into filled command structs, or ends the program
 * early with help, the version or a usage error. Each program's function builds a CommandLine,
 * binds options to fields of its command or to locals, and runs Parse; checks across several
 * options and the copying of locals come after that. An empty result tells the caller to go on
 * with the command, while a number is the exit status: 0 for help and version, 2 for a usage
 * error. Options bound straight to the command are written during parsing, so the command may be
 * half filled when a number comes back.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include <CLI/CLI.hpp>

#include "app/messages.h"
#include "config/host_preferences.h"

#ifndef TASTO_VERSION
#error "the build names the version (TASTO_VERSION)"
#endif

namespace tasto::app {

const char* const kVersion = TASTO_VERSION;

namespace {

// An app with the conventions all three programs share: --help, --version and a usage
// line on errors.
struct CommandLine {
  CommandLine(std::string program_name, std::string description, std::string usage_line)
      : app(std::move(description), program_name),
        name(std::move(program_name)),
        usage(std::move(usage_line)) {
    // Comes before the flags below because CLI11 copies these defaults into an option at the
    // moment it is added; an option added earlier would keep CLI11's own English group heading.
    app.option_defaults()->group(Tr("Options"));
    // CLI11 throws this whole string as the text of CallForVersion, and Parse prints it as it is,
    // so the program's name has to be part of it.
    app.set_version_flag("--version", this->name + " " + kVersion, Tr("Print the version and exit"));
    // Replaces the help flag that CLI11's App constructor adds by itself, so that its description
    // is ours.
    app.set_help_flag("-h,--help", Tr("Print this help and exit"));
    app.get_formatter()->column_width(26);
    app.get_formatter()->label("Usage", Tr("Usage"));
    app.get_formatter()->label("OPTIONS", Tr("OPTIONS"));
    app.get_formatter()->label("Positionals", Tr("Positionals"));
    app.get_formatter()->label("REQUIRED", Tr("REQUIRED"));
    app.get_formatter()->label("SUBCOMMAND", Tr("SUBCOMMAND"));
  }

  // Parses args (after the program's name); an exit code when the program ends here.
  std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CLI11 reports even --help and --version by throwing, and both of those classes derive from
    // ParseError. Their handlers must therefore stand before the general one, or a request for
    // help would end as a usage error with status 2.
    try {
      app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
      // Help and version were asked for, so they go to out with status 0; a usage error goes to
      // err through Fail.
      out << app.help();
      return 0;
    } catch (const CLI::CallForVersion& version) {
      out << version.what() << "\n";
      return 0;
    } catch (const CLI::ParseError& error) {
      return Fail(Reason(error), err);
    }
    return std::nullopt;
  }

  // The options of the program and of its subcommands (only those given, with only_given).
  std::vector<const CLI::Option*> Options(bool only_given = false) const {
    std::vector<const CLI::Option*> options;
    std::vector<const CLI::App*> apps = {&app};
    // An empty filter makes get_subcommands return every subcommand, parsed or not. With
    // only_given the unused ones are dropped here, so that a required argument of a subcommand
    // nobody typed is not taken for a missing one. The program's own options are listed in either
    // case, and subcommands are followed one level deep.
    for (const CLI::App* sub : app.get_subcommands({}))
      if (!only_given || sub->parsed()) apps.push_back(sub);
    for (const CLI::App* each : apps)
      for (const CLI::Option* option : each->get_options()) options.push_back(option);
    return options;
  }

  // The option CLI11's own text is about: the longest name of an option that stands in it
  // as a word of its own, with its dashes or (as a flag given a value names it) without.
  const CLI::Option* OptionIn(const std::string& text) const {
    const CLI::Option* found = nullptr;
    // Length of the best match so far. A name must be strictly longer to replace it, so between
    // names of equal length the option added first wins.
    std::size_t found_size = 0;
    for (const CLI::Option* option : Options()) {
      const std::string full = option->get_name();
      // A name without any character but dashes gives npos; min turns that into the full length,
      // so the substr below yields an empty name, which is skipped, instead of throwing.
      const std::size_t dashes = std::min(full.find_first_not_of('-'), full.size());
      for (const std::string& option_name : {full, full.substr(dashes)}) {
        if (option_name.empty() || option_name.size() <= found_size) continue;
        // Goes on from the next character after a hit that is only part of a word, since the same
        // name may stand as a whole word further on.
        for (std::size_t at = text.find(option_name); at != std::string::npos;
             at = text.find(option_name, at + 1)) {
          const std::size_t end = at + option_name.size();
          // The word test keeps names that contain each other apart: in "--no-intro" the bare
          // "intro" of --intro is found at position 5, but a dash and not a space stands before
          // it, so --intro is not blamed.
          const bool starts = at == 0 || text[at - 1] == ' ';
          const bool ends = end == text.size() || text[end] == ' ' || text[end] == ':' || text[end] == ',';
          if (starts && ends) {
            found = option;
            found_size = option_name.size();
            break;
          }
        }
      }
    }
    return found;
  }

  // A usage error's reason in the user's language. CLI11 words its reasons itself, in English:
  // each kind of its errors gets ours instead, naming the option it found at fault.
  std::string Reason(const CLI::ParseError& error) const {
    const std::string what = error.what();
    // Null when CLI11's text names no known option; each branch below that needs the option tests
    // for that first.
    const CLI::Option* option = OptionIn(what);
    const std::string option_name = option ? option->get_name() : std::string();
    // Joins what the user typed for the option with spaces. It dereferences option unchecked, so
    // it may be called only in a branch that has made sure option is not null.
    auto values = [option] {
      std::string joined;
      for (const std::string& value : option->results()) joined += (joined.empty() ? "" : " ") + value;
      return joined;
    };
    // The thrown object is told apart by its class, not by its text, as far as CLI11 has a class
    // for the case. Passing true to remaining also collects the words that a subcommand left over,
    // not just those of the main program.
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
      std::string extras;
      for (const std::string& extra : app.remaining(true)) extras += (extras.empty() ? "" : " ") + extra;
      return Tr("unexpected argument: %s", {extras});
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
      // Looks for the gap itself rather than relying on CLI11's wording. The first required option
      // without a value is named, in the order of adding: tastopisarz-replay with no arguments but
      // an option reports DIR, and with only a folder given it reports SCRIPT.
      for (const CLI::Option* each : Options(true))
        if (each->get_required() && each->count() == 0) return Tr("%s is missing", {each->get_name()});
      if (option) return Tr("%s is missing", {option_name});
      return Tr("a command is missing");
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && option) {
      // CLI11 uses one class both for a value that is missing and for one given to a flag that
      // refuses it, so only these words in its English text separate the two. --intro=1 lands here
      // because of disable_flag_override. If a CLI11 release worded this differently, such a flag
      // would be said to need a value.
      if (what.find("flag override") != std::string::npos) return Tr("%s takes no value", {option_name});
      return Tr("%s needs a value", {option_name});
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error) && option) {
      // A flag expects no values, so its maximum is 0; whatever failed to convert was a value it
      // should not have had. For other options the offending text is shown: --seed x gives
      // "--seed: not a valid value: x".
      if (option->get_expected_max() == 0) return Tr("%s takes no value", {option_name});
      return Tr("%s: not a valid value: %s", {option_name, values()});
    }
    // A validator's reason is ours already, after the option's name.
    if (dynamic_cast<const CLI::ValidationError*>(&error)) return what;
    // Here the option found is only a help to the reader, so its absence changes the sentence but
    // not the case.
    if (dynamic_cast<const CLI::RequiresError*>(&error) || dynamic_cast<const CLI::ExcludesError*>(&error))
      return option ? Tr("%s does not go with the other options given", {option_name})
                    : Tr("these options do not go together");
    // Catches the remaining kinds of error, and also a mismatch or failed conversion for which
    // OptionIn found no option. CLI11's English text is kept in brackets so that the cause is not
    // lost.
    return Tr("the command line cannot be read (%s)", {what});
  }

  // Serves both the parser's errors and the checks that the functions below make after parsing, so
  // all of them look alike. The status is returned for the caller to pass on; nothing exits here.
  int Fail(const std::string& reason, std::ostream& err) const {
    err << name << ": " << reason << "\n"
        << Tr("usage: %s", {usage}) << "\n"
        << Tr("Try '%s --help' for more information.", {name}) << "\n";
    return 2;
  }

  // Must stay the first member. Members are initialised in the order of declaration, and the
  // constructor copies program_name into app before it moves the same string into name; with name
  // first, app would be built from a moved-from string.
  CLI::App app;
  std::string name;
  std::string usage;
};

// These footers are plain constants that go through Tr or TrS only where a parser is built, so the
// language is looked up at that moment and not when the program loads.
const char* const kFilesFooter = ToTranslate(
    "Files: when the program's own folder holds TAST.L32 (a build folder, an unpacked\n"
    "archive), the program reads and writes its files there. Otherwise (an installed copy)\n"
    "its folder is $XDG_DATA_HOME/tastopisarz/ (~/.local/share/tastopisarz/ by default),\n"
    "made at the first start with the installed lesson files; TAST.CFG is kept there.");

const char* const kPreferencesFooter = ToTranslate(
    "Preferences: the file tastopisarz.ini (beside the program when portable, else\n"
    "$XDG_CONFIG_HOME/tastopisarz/, ~/.config/tastopisarz/ by default) holds lines\n"
    "key = value and # comments; the command line overrides it.\n"
    "  polish_letters = other-hand-alt | right-alt\n"
    "      other-hand-alt (default): the course's rule, the Alt of the other hand (ą = right\n"
    "      Alt + A, ó = left Alt + O); right-alt: every Polish letter with the right Alt\n"
    "      (AltGr), as the Polish programmer's keyboard types it. Your own choice: the\n"
    "      lesson pages still speak of the other hand's Alt.\n"
    "  intro = always | first | never\n"
    "      always (default): the introduction at every start; first: only at the first\n"
    "      start in the program's folder; never: straight to the menu.");

// Continues the key list of kPreferencesFooter with the same indentation. The two are therefore
// joined by a single line break, while separate sections get a blank line between them.
const char* const kNamePreferenceFooter = ToTranslate(
    "  name = TEXT\n"
    "      the learner's name, as a class report (tastopisarz-postepy --klasa) shows\n"
    "      it; without it the report names the learner's folder.");

const char* const kReplayPreferencesFooter = ToTranslate(
    "Preferences: DIR/tastopisarz.ini (polish_letters = other-hand-alt | right-alt,\n"
    "intro = always | first | never), as the program reads it beside itself; the command\n"
    "line overrides it. Under right-alt the script's type gives every Polish letter the\n"
    "right Alt.");

// A whole number written in decimal digits only.
std::optional<long> ParseCount(const std::string& text) {
  // Nine digits at most keep the value within 999999999, which fits even a 32-bit long, so stol
  // cannot throw for range. The digit test rules out its other exception as well as forms that
  // stol would let pass: "+5", " 5" and "5x" are all refused, while "007" is 7.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stol(text);
}

// --polish-letters, --intro and --no-intro, as the window program and the replay tool take them.
void AddPreferenceOptions(CLI::App& app, bool& no_intro, bool& intro,
                          std::optional<PolishLetterAlt>& polish) {
  // The app keeps references to the three variables and writes them during Parse, so they must
  // outlive it. Both flags can be set together as far as the parser knows; the callers refuse that
  // pair afterwards.
  app.add_flag("--no-intro", no_intro, Tr("Start without the introduction: straight to the menu"))
      ->disable_flag_override();
  app.add_flag("--intro", intro, Tr("Play the introduction, whatever the preferences say"))
      ->disable_flag_override();
  // The function runs only when the option is given, so polish stays as the caller made it
  // otherwise. The validator below runs before it, which means that an unknown name is reported
  // and never stored as an empty choice.
  app.add_option_function<std::string>(
         "--polish-letters", [&polish](const std::string& value) { polish = PolishLetterAltNamed(value); },
         Tr("Which Alt types the Polish letters: other-hand-alt (the course's rule) or right-alt (AltGr)"))
      ->type_name("right-alt|other-hand-alt")
      ->check(CLI::Validator(
          [](std::string& value) {
            // A CLI11 validator accepts by returning an empty string; any other string is the
            // reason for refusing. CLI11 puts the option's name before that reason, and Reason
            // passes the result on unchanged.
            return PolishLetterAltNamed(value) ? std::string()
                                               : Tr("not a way of typing Polish letters: %s", {value});
          },
          "", "polish letters"));
}

}  // namespace

// Milliseconds since midnight, from 0 to 86399990, or nothing for text of another form. For
// 12:34:56.78 the hours and minutes make 754 minutes, with the seconds 45296 s, so the result is
// 45296000 + 780 = 45296780.
std::optional<std::uint64_t> ParseTimeOfDay(const std::string& text) {
  int h = 0, m = 0, sec = 0, hs = 0;
  char tail = 0;
  // The fifth conversion is there to fail: exactly four means that nothing follows the hundredths,
  // while "12:00:00.00x" gives five and is refused. The lower bounds matter because %2d also reads
  // a sign, so "-1" would pass as a number.
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d.%2d%c", &h, &m, &sec, &hs, &tail) != 4 || h < 0 || h > 23 ||
      m < 0 || m > 59 || sec < 0 || sec > 59 || hs < 0 || hs > 99)
    return std::nullopt;
  return ((static_cast<std::uint64_t>(h) * 60 + m) * 60 + sec) * 1000 + hs * 10;
}

std::optional<int> ParseWindowCommand(const std::vector<std::string>& args, WindowCommand& command,
                                      std::ostream& out, std::ostream& err) {
  // The program started from the desktop's menu has no arguments: nothing to parse, and no
  // need to build the parser (and translate its help) at every start.
  if (args.empty()) return std::nullopt;
  CommandLine line(
      "tastopisarz", Tr("Tastopisarz: a touch-typing course with Polish texts, in a window or a terminal."),
      "tastopisarz [--no-intro | --intro] [--polish-letters=right-alt|other-hand-alt] [--terminal]");
  AddPreferenceOptions(line.app, command.no_intro, command.intro, command.polish_letters);
  line.app
      .add_flag("--terminal", command.terminal,
                Tr("Run in this terminal (it must speak the kitty keyboard protocol); the default "
                   "when there is no display but standard input is a terminal"))
      ->disable_flag_override();
  line.app.footer(TrS(kFilesFooter) + "\n\n" + Tr(kPreferencesFooter) + "\n" + Tr(kNamePreferenceFooter));
  if (const std::optional<int> exit = line.Parse(args, out, err)) return exit;
  // Checked by hand after parsing because each flag alone is valid to the parser. Both fields of
  // command are already true at this point, so the caller must heed the returned status.
  if (command.intro && command.no_intro)
    return line.Fail(Tr("--intro and --no-intro cannot both be given"), err);
  return std::nullopt;
}

std::optional<int> ParseReplayCommand(const std::vector<std::string>& args, ReplayCommand& command,
                                      std::ostream& out, std::ostream& err) {
  CommandLine line(
      "tastopisarz-replay",
      Tr("Runs Tastopisarz on the scripted machine (virtual clock) with DIR as the program's folder,\n"
         "playing the keys of SCRIPT; prints the last screen and the exit code."),
      "tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] [--no-intro | --intro]\n"
      "                   [--polish-letters=right-alt|other-hand-alt] DIR SCRIPT");
  // Kept apart from the command so that a seed of 0 can be told from no seed at all; the option's
  // count decides that after parsing.
  unsigned seed = 0;
  CLI::Option* seed_option =
      line.app
          .add_option("--seed", seed, Tr("The random generator's seed (else taken from the time of day)"))
          ->type_name("N");
  std::string time;
  line.app.add_option("--time", time, Tr("The time of day at the start (default 12:00:00.00)"))
      ->type_name("HH:MM:SS.hh")
      ->check(CLI::Validator(
          [](std::string& value) {
            return ParseTimeOfDay(value) ? std::string() : Tr("not a time HH:MM:SS.hh: %s", {value});
          },
          "", "time of day"));
  // The default is set here and overwritten only when --card is given. As the validator lets just
  // two names through, the test for "hercules" at the end needs no third case.
  std::string card = "vga";
  line.app.add_option("--card", card, Tr("The display card"))
      ->type_name("vga|hercules")
      ->check(CLI::Validator(
          [](std::string& value) {
            return value == "vga" || value == "hercules" ? std::string()
                                                         : Tr("not a display card: %s", {value});
          },
          "", "display card"));
  AddPreferenceOptions(line.app, command.no_intro, command.intro, command.polish_letters);
  line.app
      .add_option("DIR", command.dir, Tr("The program's folder (lesson files, TAST.CFG, tastopisarz.ini)"))
      ->required()
      ->type_name("");
  line.app.add_option("SCRIPT", command.script, Tr("The script: one command a line"))
      ->required()
      ->type_name("");
  line.app.footer(
      TrS("Script commands: press CHORD..., down KEY, up KEY, type TEXT, wait MS, pace MS, screen,\n"
          "attrs, sounds. Exit status: the program's, or 2 for a bad command line or script.") +
      "\n\n" + Tr(kReplayPreferencesFooter));
  if (const std::optional<int> exit = line.Parse(args, out, err)) return exit;
  // An argument can be present and still be empty, as '' from a shell is. That satisfies
  // required(), so emptiness has to be tested separately for DIR and SCRIPT.
  if (command.dir.empty()) return line.Fail(Tr("the program's folder DIR is empty"), err);
  if (command.script.empty()) return line.Fail(Tr("the script file name is empty"), err);
  if (command.intro && command.no_intro)
    return line.Fail(Tr("--intro and --no-intro cannot both be given"), err);
  // Without --seed the command's field is left untouched; --seed 0 does store a 0.
  if (seed_option->count() > 0) command.seed = seed;
  // The dereference relies on the validator of --time, which ran the same ParseTimeOfDay on the
  // same text. Loosening one without the other would break this line.
  if (!time.empty()) command.start_time_of_day_ms = *ParseTimeOfDay(time);
  command.card = card == "hercules" ? pc::DisplayCard::kHercules : pc::DisplayCard::kVga;
  return std::nullopt;
}

std::optional<int> ParseTextCommand(const std::vector<std::string>& args, TextCommand& command,
                                    std::ostream& out, std::ostream& err) {
  CommandLine line(
      "tastopisarz-text",
      Tr("Converts the lesson material files of Tastopisarz (TAST.L32 ... TAST.L35, Mazovia code\n"
         "page, CR LF line ends) to UTF-8 text for editing, and back."),
      "tastopisarz-text (--to-utf8 | --from-utf8) (FILE | -) [-o OUTPUT]");
  std::string to, from, output;
  CLI::Option* to_option =
      line.app.add_option("--to-utf8", to, Tr("FILE is a lesson file; writes it as UTF-8 with LF line ends"))
          ->type_name("FILE");
  CLI::Option* from_option = line.app
                                 .add_option("--from-utf8", from,
                                             Tr("FILE is UTF-8 text; writes it as a lesson file\n"
                                                "(FILE is a regular file, or - for standard input)"))
                                 ->type_name("FILE");
  CLI::Option* output_option = line.app
                                   .add_option("-o", output,
                                               Tr("Write to OUTPUT (replaced only when the whole conversion\n"
                                                  "succeeds, keeping its mode) instead of standard output\n"
                                                  "(- or /dev/stdout: standard output, appended to after >>)"))
                                   ->type_name("OUTPUT");
  line.app.footer(
      Tr("Only characters that a key of the course types are accepted: letters, digits, the\n"
         "space, the Polish letters and ! @ # $ % ^ & * ( ) - _ = + [ ] { } ; : ' \" , . < > / ?\n"
         "(no tab, no ` ~ \\ |). Lines of a lesson file hold at most 79 characters. A character\n"
         "at fault is reported as FILE:LINE:COLUMN and nothing is written.\n"
         "\n"
         "Exit codes: 0 done, 1 a character at fault, 2 usage error, 3 a file cannot be read or\n"
         "written."));
  if (const std::optional<int> exit = line.Parse(args, out, err)) return exit;
  // Equal truth values cover both mistakes at once: neither direction given (false and false) or
  // both given (true and true). From here on exactly one of the two strings holds the input name.
  if ((to_option->count() > 0) == (from_option->count() > 0))
    return line.Fail(Tr("exactly one of --to-utf8 FILE and --from-utf8 FILE is needed"), err);
  command.to_utf8 = to_option->count() > 0;
  command.input = command.to_utf8 ? to : from;
  if (command.input.empty()) return line.Fail(Tr("the file name is empty"), err);
  // Goes by the count rather than by the text, so that an empty name after -o is an error instead
  // of quietly meaning standard output.
  if (output_option->count() > 0) {
    if (output.empty()) return line.Fail(Tr("the output file name is empty"), err);
    command.output = output;
  }
  return std::nullopt;
}

std::optional<int> ParseProgressCommand(const std::vector<std::string>& args, ProgressCommand& command,
                                        std::ostream& out, std::ostream& err) {
  CommandLine line(
      "tastopisarz-postepy",
      Tr("Shows the learner's history that Tastopisarz keeps in historia.sqlite in its folder:\n"
         "a report in the terminal, an HTML report with charts and a keyboard heat map, CSV and\n"
         "JSON exports, an import of such an export, and a class report over many folders."),
      "tastopisarz-postepy [DIR] [--html FILE | --csv [--klawisze] | --json] [-o FILE] [--otworz]\n"
      "       tastopisarz-postepy [DIR] --import FILE\n"
      "       tastopisarz-postepy --klasa DIR... [--csv | --html FILE] [-o FILE]");
  std::string dir, html, output, import_file;
  CLI::Option* dir_option = line.app
                                .add_option("DIR", dir,
                                            Tr("The program folder whose history is read (default: the one\n"
                                               "the program itself uses)"))
                                ->type_name("");
  CLI::Option* html_option =
      line.app.add_option("--html", html, Tr("Write a self-contained HTML report to FILE"))->type_name("FILE");
  // Storage that add_flag needs to bind to. The decisions below go by each option's count, so
  // these values are not read again; the array has to live until Parse returns.
  bool flags[4] = {};
  CLI::Option* csv_option = line.app.add_flag("--csv", flags[0], Tr("Export the runs as CSV"));
  CLI::Option* keys_option =
      line.app.add_flag("--klawisze", flags[1], Tr("With --csv: the statistics per key instead"));
  CLI::Option* json_option =
      line.app.add_flag("--json", flags[2], Tr("Export the runs and key statistics as JSON"));
  CLI::Option* output_option =
      line.app.add_option("-o", output, Tr("Write the export to FILE instead of standard output"))
          ->type_name("FILE");
  CLI::Option* open_option = line.app.add_flag(
      "--otworz", flags[3],
      Tr("Write the HTML report (to DIR/postepy.html unless --html is\ngiven) and open it with xdg-open"));
  CLI::Option* import_option =
      line.app.add_option("--import", import_file, Tr("Add the runs of a JSON export to DIR's history"))
          ->type_name("FILE");
  // Takes one or more folders with no upper limit, so the plain words after --klasa go to it and
  // not to DIR. A folder written before --klasa still fills DIR, and the check below refuses that
  // mix.
  CLI::Option* class_option =
      line.app.add_option("--klasa", command.class_dirs, Tr("A class report over the program folders DIR..."))
          ->type_name("DIR...")
          ->expected(1, -1);
  line.app.footer(Tr("The report reads the history without changing it and waits for a lock only briefly.\n"
                     "A run already in the history (the same run exported twice) is not imported again.\n"
                     "\n"
                     "Exit codes: 0 done, 1 a history cannot be read or written, 2 usage error, 3 a file\n"
                     "cannot be read or written.") +
                  std::string("\n\n") +
                  Tr("A class report names each learner by the line name = ... of the learner's\n"
                     "tastopisarz.ini (in DIR, or for DIR = HOME/.local/share/tastopisarz in\n"
                     "HOME/.config/tastopisarz/), else by the folder; learners of the same name get\n"
                     "their folder in brackets."));
  if (const std::optional<int> exit = line.Parse(args, out, err)) return exit;
  // Each comparison adds 1 at most, so the sum counts different formats, not repetitions: --html
  // r.html with --csv makes 2 and is refused.
  const int formats = (html_option->count() > 0) + (csv_option->count() > 0) + (json_option->count() > 0);
  if (formats > 1) return line.Fail(Tr("only one of --html, --csv and --json"), err);
  if (keys_option->count() && !csv_option->count()) return line.Fail(Tr("--klawisze goes with --csv"), err);
  if (import_option->count() && (formats || open_option->count() || class_option->count()))
    return line.Fail(Tr("--import goes with DIR only"), err);
  if (class_option->count() && (dir_option->count() || json_option->count() || keys_option->count()))
    return line.Fail(Tr("--klasa takes its folders and --csv or --html only"), err);
  // --html is left out of this list on purpose of the code's own rule: it may accompany --otworz,
  // where it names the report to open.
  if (open_option->count() && (csv_option->count() || json_option->count() || output_option->count()))
    return line.Fail(Tr("--otworz goes with the HTML report only"), err);
  if (html_option->count() && output_option->count())
    return line.Fail(Tr("--html names its file; no -o with it"), err);
  if (dir_option->count()) {
    if (dir.empty()) return line.Fail(Tr("the folder name is empty"), err);
    command.dir = dir;
  }
  // --otworz alone also means HTML. The earlier checks leave at most one export format, so the
  // order of these tests does not decide between rivals.
  command.format = html_option->count() || open_option->count() ? ProgressCommand::Format::kHtml
                   : csv_option->count()                        ? ProgressCommand::Format::kCsv
                   : json_option->count()                       ? ProgressCommand::Format::kJson
                                                                : ProgressCommand::Format::kText;
  command.key_table = keys_option->count() > 0;
  command.open = open_option->count() > 0;
  // From here both spellings of the output file share one path. Nothing is lost by the assignment,
  // because --html together with -o was refused above. With --otworz alone, command.output stays
  // unset and the caller has to supply the name.
  if (html_option->count()) output = html;
  if (html_option->count() || output_option->count()) {
    if (output.empty()) return line.Fail(Tr("the output file name is empty"), err);
    command.output = output;
  }
  if (import_option->count()) {
    if (import_file.empty()) return line.Fail(Tr("the import file name is empty"), err);
    command.import_file = import_file;
  }
  return std::nullopt;
}

std::optional<int> ParseServerCommand(const std::vector<std::string>& args, ServerCommand& command,
                                      std::ostream& out, std::ostream& err) {
  CommandLine line("tastopisarz-serwer",
                   Tr("A school's own server: serves the page to a class and keeps every learner's\n"
                      "history centrally, with teachers' accounts and classes."),
                   "tastopisarz-serwer [--listen ADDR:PORT] [--page DIR] [--data DIR | --database URL]\n"
                   "                          [--rate-per-address N] [--trust-proxy]\n"
                   "       tastopisarz-serwer [--data DIR | --database URL] dodaj-nauczyciela NAME");
  // The options of this program write directly into the command, so a field whose option is not
  // given keeps the value that ServerCommand starts with.
  line.app
      .add_option("--listen", command.listen,
                  Tr("Address and port (default 127.0.0.1:8080; port 0: any free one)"))
      ->type_name("ADDR:PORT");
  line.app.add_option("--page", command.page, Tr("The page's files (default: the installed page)"))
      ->type_name("DIR");
  line.app.add_option("--data", command.data, Tr("The server's data (default /var/lib/tastopisarz)"))
      ->type_name("DIR");
  line.app
      .add_option("--database", command.database,
                  Tr("Keep the records in this PostgreSQL database (postgresql://...) rather than in --data"))
      ->type_name("URL");
  line.app
      .add_option("--rate-per-address", command.rate_per_address,
                  Tr("API requests a second from one address"))
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& value) {
            // Works on the text before CLI11 converts it, so only plain decimal digits get
            // through: 1 and 100000 pass, while 0, 100001, "-1" and "0x10" are refused with our
            // own message.
            const auto n = ParseCount(value);
            return n && *n >= 1 && *n <= 100000 ? std::string()
                                                : Tr("not a number from 1 to 100000: %s", {value});
          },
          "", "rate"));
  line.app.add_flag("--trust-proxy", command.trust_proxy,
                    Tr("The client's address from X-Forwarded-For when the peer is 127.0.0.1"));
  std::string teacher;
  // The main app owns the subcommand, so this pointer is valid as long as line is and must not be
  // deleted.
  CLI::App* add =
      line.app.add_subcommand("dodaj-nauczyciela", Tr("Add a teacher (the password is asked twice)"));
  add->group(Tr("Subcommands"));
  add->add_option("NAME", teacher, Tr("The teacher's name"))->required();
  // None or one: without a subcommand the program is to run as the server, so its absence is no
  // error.
  line.app.require_subcommand(0, 1);
  line.app.footer(
      Tr("Options come before the subcommand. Exit codes: 0 done, 1 the data cannot be opened or\n"
         "written (or the passwords differ), 2 usage error."));
  if (const std::optional<int> exit = line.Parse(args, out, err)) return exit;
  // Asks whether the subcommand was used, not whether a name was stored. NAME is required only
  // within the subcommand, so a plain server start is not asked for it.
  if (add->parsed()) command.add_teacher = teacher;
  return std::nullopt;
}

}  // namespace tasto::app
