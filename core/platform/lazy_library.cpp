/*
 * Opens each library once, keeps its handle in a shared map and looks functions up in it; any
 * failure ends the process, so callers never receive null.
 */
#include "core/platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace quillbay::platform {

namespace {

[[noreturn]] void missing(const char* what, const char* name) {
  const char* reason = ::dlerror();
  std::fprintf(stderr, "quillbay: cannot load %s %s: %s\n", what, name, reason ? reason : "");
  std::_Exit(127);
}

}  // namespace

void* lazySymbol(const char* soname, const char* symbol) {
  static std::mutex mutex;
  static std::map<std::string, void*> opened;  // guarded by mutex
  void* handle = nullptr;
  {
    std::lock_guard lock(mutex);
    void*& slot = opened[soname];
    if (!slot) slot = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    handle = slot;
  }
  if (!handle) missing("the library", soname);
  // Searching this handle finds the library's own function, not the forwarder of the same name in
  // the program.
  void* function = ::dlsym(handle, symbol);
  if (!function) missing("the function", symbol);
  return function;
}

}  // namespace quillbay::platform
