#include "files/browser_store.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <sys/stat.h>
#include <cerrno>
#include <string>

#include "files/safe_file.h"

namespace tasto::files {

namespace {

std::string kept_folder;  // empty until the store is open

// The line laid in place of a stored file that cannot be used: too large (size bytes) or
// unreadable.
std::string BrokenStoredFileLine(std::string_view name, std::size_t size, bool too_large) {
  // Shown before any Polish font is loaded: words without Polish letters.
  const std::string file = "Przechowany plik " + std::string(name);
  return too_large ? file + " jest za wielki (" + std::to_string(size) + " B)" : file + " jest nieczytelny";
}

// The number of records the store holds, or -1 without storage.
EM_ASYNC_JS(int, tasto_store_open, (), { return await tastoStore.open(); });
// Record i: its name into name (of capacity bytes), its size into *size; 1 when its bytes
// can be read, 0 otherwise.
EM_JS(int, tasto_store_record, (int i, char* name, int capacity, double* size), {
  const record = tastoStore.records[i];
  stringToUTF8(record.name, name, capacity);
  HEAPF64[size >> 3] = record.size;
  return record.contents ? 1 : 0;
});
EM_JS(void, tasto_store_copy, (int i, char* into), { HEAPU8.set(tastoStore.records[i].contents, into); });
EM_JS(void, tasto_store_forget_records, (), { tastoStore.records = []; });
// 0 when stored, 1 for a full quota, 2 for any other refusal, 3 when the browser keeps
// nothing for the page after all (a new store it could not make).
EM_ASYNC_JS(int, tasto_store_put, (const char* name, const char* bytes, int size),
            { return await tastoStore.put(UTF8ToString(name), HEAPU8.subarray(bytes, bytes + size)); });

constexpr int kMaxNameBytes = 256;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool OpenBrowserStore(const std::string& folder, const MaxBytesOf& max_bytes) {
  const int records = tasto_store_open();
  if (records < 0) return false;
  for (int i = 0; i < records; ++i) {
    char name_bytes[kMaxNameBytes] = {};
    double size = 0;
    const bool readable = tasto_store_record(i, name_bytes, kMaxNameBytes, &size) != 0;
    const std::string name(name_bytes);
    const std::string path = folder + "/" + name;
    if (name.empty() || name == "." || name == ".." || Exists(path)) continue;
    std::string content;
    const std::size_t bytes = static_cast<std::size_t>(size);
    if (!readable || bytes > max_bytes(name)) {
      content = BrokenStoredFileLine(name, bytes, readable) + "\r\n";
    } else {
      content.resize(bytes);
      if (bytes != 0) tasto_store_copy(i, content.data());
    }
    // Laid before the store is kept: laying a file does not store it again.
    (void)ReplaceFile(path, content, SpecialTarget::kRefuse);
  }
  tasto_store_forget_records();
  kept_folder = folder;
  return true;
}

int KeepInBrowserStore(const std::string& path, std::string_view content) {
  if (kept_folder.empty() || !path.starts_with(kept_folder + "/")) return 0;
  const std::string name = path.substr(kept_folder.size() + 1);
  if (name.empty() || name.find('/') != std::string::npos) return 0;
  switch (tasto_store_put(name.c_str(), content.data(), static_cast<int>(content.size()))) {
    case 0:
    case 3: return 0;
    case 1: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace tasto::files

#endif
