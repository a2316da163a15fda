/*
 * Computes MD5 and SHA-256 digests by calling libcrypto through function pointers looked up at run
 * time. A caller takes a context from newContext(), passes it through start(), update() and
 * finish(), and hands it to freeContext(). Only newContext() checks that the library loaded; the
 * steps after it call the pointers directly, so they need a context that came back non-null.
 */
#include "core/platform/evp_digest.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

#include <string>

namespace quillbay::platform::evp {

namespace {

// The pointers may be called only when `loaded` is true; after a failed lookup some of them are
// still null.
struct Library {
  EVP_MD_CTX* (*contextNew)() = nullptr;
  void (*contextFree)(EVP_MD_CTX*) = nullptr;
  int (*digestInit)(EVP_MD_CTX*, const EVP_MD*, ENGINE*) = nullptr;
  int (*digestUpdate)(EVP_MD_CTX*, const void*, size_t) = nullptr;
  int (*digestFinal)(EVP_MD_CTX*, unsigned char*, unsigned int*) = nullptr;
  const EVP_MD* (*md5)() = nullptr;
  const EVP_MD* (*sha256)() = nullptr;
  bool loaded = false;
};

template <typename F>
bool resolve(void* handle, const char* name, F& function) {
  // Nothing checks the symbol's real signature, so the pointer type the caller declares must match
  // OpenSSL's.
  function = reinterpret_cast<F>(::dlsym(handle, name));
  return function != nullptr;
}

// The libcrypto the headers belong to, loaded once and kept for the life of the process.
const Library& library() {
  // Concurrent first callers wait for one initialisation. A failure is kept too, so loading is not
  // tried again.
  static const Library loaded = [] {
    Library library;
    // The major version comes from the headers at build time: 3 gives "libcrypto.so.3".
    const std::string name = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return library;
    // Digests need no configuration: reading and applying openssl.cnf cost a small
    // duplicate search as much as its hashing.
    int (*initialize)(uint64_t, const OPENSSL_INIT_SETTINGS*) = nullptr;
    // This must precede other libcrypto calls, whose implicit set-up would load the configuration.
    if (resolve(handle, "OPENSSL_init_crypto", initialize))
      initialize(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    library.loaded = resolve(handle, "EVP_MD_CTX_new", library.contextNew) &&
                     resolve(handle, "EVP_MD_CTX_free", library.contextFree) &&
                     resolve(handle, "EVP_DigestInit_ex", library.digestInit) &&
                     resolve(handle, "EVP_DigestUpdate", library.digestUpdate) &&
                     resolve(handle, "EVP_DigestFinal_ex", library.digestFinal) &&
                     resolve(handle, "EVP_md5", library.md5) &&
                     resolve(handle, "EVP_sha256", library.sha256);
    return library;
  }();
  return loaded;
}

}  // namespace

EVP_MD_CTX* newContext() {
  const Library& crypto = library();
  return crypto.loaded ? crypto.contextNew() : nullptr;
}

void freeContext(EVP_MD_CTX* context) {
  if (context) library().contextFree(context);
}

bool start(EVP_MD_CTX* context, Algorithm algorithm) {
  const Library& crypto = library();
  const EVP_MD* md = algorithm == Algorithm::md5 ? crypto.md5() : crypto.sha256();
  return crypto.digestInit(context, md, nullptr) == 1;
}

void update(EVP_MD_CTX* context, const void* bytes, std::size_t size) {
  library().digestUpdate(context, bytes, size);
}

unsigned int finish(EVP_MD_CTX* context, unsigned char* digest) {
  unsigned int length = 0;
  if (library().digestFinal(context, digest, &length) != 1) return 0;
  return length;
}

}  // namespace quillbay::platform::evp
