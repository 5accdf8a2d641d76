// The files of the program's folder in a web page, kept in the browser's storage (IndexedDB,
// one record a file) so that a later visit finds them. The folder itself lives in the page's
// memory; the store is opened once at start, before the program runs:
//
// - Every record of the store is laid into the folder as a file of its name, unless the
//   folder holds that name already (the page's own files: the lesson files, the program
//   file). A record that cannot be read (not a file's record, no bytes) or that is larger
//   than the reader of its file takes is laid as a broken file instead: one line that says
//   so, which the reader refuses as it refuses any broken file, so that the user can replace
//   it (the stored record stays until then).
// - From then on every file that ReplaceFile writes directly in the folder is kept: the new
//   content is stored before it takes the file's name, in one put, so that the store, like
//   the folder, holds the old file or the new one, whole. A put the browser refuses fails
//   the save (ENOSPC for a full quota, EIO otherwise), and the folder keeps its old file.
// - A browser without IndexedDB, or one that refuses the page its storage (a SecurityError,
//   an open that fails or never answers), leaves the program running on the folder in
//   memory alone: nothing is kept past the visit, and the opening says so. A store the
//   browser makes anew (a first visit) holds nothing: the opening answers as the making
//   begins, the first save waits for it, and a making that fails after all leaves the
//   program as without storage (the page says so then).
//
// Outside emscripten there is no store: the functions exist only in the page's build.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tasto::files {

// The largest file of a name that the program reads (for the broken-file rule above).
using MaxBytesOf = std::function<std::size_t(std::string_view name)>;

// Opens the store, lays its files into folder and keeps the folder's saves from now on.
// False when the browser gives the page no storage (the program runs without it).
bool OpenBrowserStore(const std::string& folder, const MaxBytesOf& max_bytes);

// For ReplaceFile: stores content as the file at path when path is directly in the kept
// folder and the store is open. 0 when stored or not to be stored, an errno otherwise.
int KeepInBrowserStore(const std::string& path, std::string_view content);

}  // namespace tasto::files
