// Xlib's calls, looked up while the program runs: the window links no X library itself and
// uses the one SDL loaded.
#pragma once

#include <dlfcn.h>

namespace pc {

// Finds name in the program's own scope first (where SDL's Xlib is, and where a benchmark may
// watch the calls), then in library (when given); false when it is in neither.
template <class Call>
bool FindXCall(void* library, Call& call, const char* name) {
  void* address = dlsym(RTLD_DEFAULT, name);
  if (!address && library) address = dlsym(library, name);
  call = reinterpret_cast<Call>(address);
  return call != nullptr;
}

}  // namespace pc
