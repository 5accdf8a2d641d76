// The host's preferences file and the program folder's record, as the programs use them at
// start: the preferences read (a problem reported, never a stop), the command line's choices
// laid over them, and whether the introduction plays this time.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "config/host_preferences.h"

namespace tasto::app {

// The preferences of the file at path; a missing file gives the defaults silently. Each
// problem (a broken line, a value a key does not take, a file that cannot be read) is one
// line on err naming the file and the line; the rest of the file still counts.
HostPreferences LoadPreferences(const std::string& path, std::ostream& err);

// The record file of a program folder (tastopisarz.state beside TAST.CFG).
std::string RecordFileOf(const std::string& folder);

// Whether the introduction plays at this start under choice. Under IntroChoice::kFirst it
// plays when the folder's record has no note of it, and the note is written now (a record
// that cannot be written is reported on err, and the introduction plays).
bool IntroPlaysNow(IntroChoice choice, const std::string& record_file, std::ostream& err);

}  // namespace tasto::app
