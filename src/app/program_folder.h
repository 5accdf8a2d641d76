// Which folder is the program's folder (where the emulated DOS finds the program, its lesson
// files and TAST.CFG), decided once at start from where the executable lies:
//   portable   the executable's own folder holds TAST.L32 (a build folder, an unpacked
//              archive, a USB stick) and the user may keep files there (a folder of the
//              user's or root's that no one else may write to, files::CheckFolder, and
//              that the user may write): everything stays beside the program;
//   installed  otherwise: a per-user folder, $XDG_DATA_HOME/tastopisarz/ (an absolute
//              XDG_DATA_HOME only, as the XDG base directory rules say), else
//              ~/.local/share/tastopisarz/. It is made at the first start, and every lesson
//              file missing there is copied from the installed ones (share/tastopisarz/ beside
//              the executable's bin/). A portable folder the user may not keep files in (a
//              school's read-only share, a folder others can write to) is read only: the
//              per-user folder is used, its missing files copied from the portable one (its
//              TAST.CFG too, when it has one), and the program says so once at start.
//              A school's defaults, TAST.CFG and tastopisarz.ini in /etc/tastopisarz/ (the
//              package ships neither; an administrator puts them there), are copied the same
//              way into a folder that lacks them, so that new accounts start at the menu with
//              the school's settings. The folder's record (tastopisarz.state) keeps a
//              checksum of each file as copied: when the file it came from changes later (an
//              administrator's edit of a lesson file), a copy that is still as it was copied
//              is replaced by the new one; a copy the user changed is never overwritten.
// A per-user folder that is not fit for the program's files (made by another user, or
// writable by others) is refused before anything is written into it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tasto::app {

// The files the program needs beside it and that an install provides.
extern const std::vector<std::string> kLessonFiles;

struct ProgramFolder {
  bool installed = false;
  std::string folder;        // the program's folder, ending in '/'
  std::string program_path;  // folder + the executable's name: the program's path for DOS
  std::string installed_files;  // installed only: where the installed lesson files lie, ending in '/'
  // installed only, in place of a portable folder the user may not keep files in: that folder
  // is the one installed_files names, and notice says where the program's files are (one
  // line, for standard error).
  bool instead_of_portable = false;
  std::string notice;
  // The host's preferences file: tastopisarz.ini in the folder when portable, else in
  // $XDG_CONFIG_HOME/tastopisarz/ (an absolute XDG_CONFIG_HOME only), else
  // ~/.config/tastopisarz/.
  std::string preferences_file;
  // installed only: where a school's defaults lie, ending in '/': /etc/tastopisarz/, or
  // $TASTOPISARZ_SYSCONFDIR/tastopisarz/ when that is set (a test's stand-in for /etc).
  std::string school_defaults;
};

// An environment variable's value, or none (getenv in the programs, a table in tests).
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment ProcessEnvironment();

// Decides the folder for the executable at executable (an absolute path) with the
// environment env. The per-user folder needs a home: HOME, else the user's entry in the
// password database; with neither, an error (a message in error, nothing returned).
std::optional<ProgramFolder> ChooseProgramFolder(const std::string& executable, const Environment& env,
                                                 std::string& error);

// For an installed folder: makes the folder (and those above it, mode 0700, as the XDG rules
// ask), checks that it is fit for the program's files (files::CheckFolder) and copies every
// lesson file that is missing there from the installed ones, and the school's defaults that
// are missing, each written whole or not at all; brings copies the user left unchanged up to
// date with the files they came from. An installed file that is missing or unreadable is left to the program's start-up
// check, which names it. False, with a message in error, when the folder cannot be made, is
// not fit (before anything is written into it) or a copy cannot be written. Nothing to do
// for a portable folder.
bool PrepareProgramFolder(const ProgramFolder& folder, std::string& error);

}  // namespace tasto::app
