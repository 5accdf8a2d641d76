#pragma once

#include <dlfcn.h>

#include <type_traits>

namespace pc {

// A library loaded while the program runs (dlopen) and its functions looked up by name into a
// table of pointers. It stays loaded for the rest of the process: the tables outlive any
// caller. The first name not found is kept, so that a caller can say which one it was.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}

  bool Loaded() const { return handle_ != nullptr; }

  template <class Function>
  void Get(Function& function, const char* name) {
    function = handle_ ? reinterpret_cast<std::remove_reference_t<Function>>(dlsym(handle_, name)) : nullptr;
    if (!function && !missing_) missing_ = name;
  }

  // Every function asked for was found (and the library was loaded).
  bool Complete() const { return handle_ && !missing_; }
  const char* Missing() const { return missing_; }

 private:
  void* handle_;
  const char* missing_ = nullptr;
};

}  // namespace pc
