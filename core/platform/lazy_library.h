// Shared libraries only some commands need (ICU, libplist, oneTBB), opened on their first
// use instead of by the loader at every start. The lazy_*.cpp files define each library's
// entry points the core calls, every one forwarding to the library opened here; a program
// that links them ahead of the libraries with --as-needed loads none of them at start, so a
// hook or a usage line pays nothing for them. Thread-safe.
#pragma once

namespace quillbay::platform {

// The function `symbol` of the library `soname`, which is opened (RTLD_NOW | RTLD_LOCAL) on
// the first call and kept for the life of the process. A library or function that is missing
// ends the process with status 127 and a message on standard error, as the loader does for a
// library missing at start.
void* lazySymbol(const char* soname, const char* symbol);

template <typename Function>
Function* lazyFunction(const char* soname, const char* symbol) {
  return reinterpret_cast<Function*>(lazySymbol(soname, symbol));
}

}  // namespace quillbay::platform

// Spells a macro-renamed name (ICU's versioned entry points) as the library exports it.
#define QUILLBAY_LAZY_NAME(name) QUILLBAY_LAZY_TEXT(name)
#define QUILLBAY_LAZY_TEXT(name) #name

// Defines `name` with the parameter list `params` (types and names) to call the same function
// of `soname` with the arguments `args`, looked up once.
#define QUILLBAY_LAZY_FORWARD(soname, result, name, params, args)                            \
  result name params {                                                                       \
    static auto* const function =                                                            \
        ::quillbay::platform::lazyFunction<result params>(soname, QUILLBAY_LAZY_NAME(name)); \
    return function args;                                                                    \
  }
