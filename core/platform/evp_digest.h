// OpenSSL's message digests (EVP) with libcrypto loaded on the first digest instead of at
// every start of the program: loading it costs each run about 2 ms, and most runs (the
// session hooks above all) never hash anything. Thread-safe.
#pragma once

#include <openssl/evp.h>

#include <cstddef>

namespace quillbay::platform::evp {

enum class Algorithm { md5, sha256 };

// A new digest context; null when libcrypto cannot be loaded or memory runs out.
EVP_MD_CTX* newContext();
// Frees a context from newContext(); null is fine.
void freeContext(EVP_MD_CTX* context);
// Starts (or restarts) a digest; false when it could not.
bool start(EVP_MD_CTX* context, Algorithm algorithm);
void update(EVP_MD_CTX* context, const void* bytes, std::size_t size);
// Writes the digest (at most EVP_MAX_MD_SIZE bytes) and returns its length; 0 on failure.
unsigned int finish(EVP_MD_CTX* context, unsigned char* digest);

}  // namespace quillbay::platform::evp
