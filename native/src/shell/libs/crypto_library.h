/*
 * Gives the host libcrypto's functions through a table filled at run time, from one list that both
 * declares and binds them. There is no separate accessor here: callers use the table pointer that
 * a successful load_libcrypto() returns.
 */
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include "shell/libs/shared_library.h"

namespace veltrano::shell {

// Every libcrypto function the host calls: the API-key encryption and Base64.
#define VELTRANO_CRYPTO_FUNCTIONS(X) \
  X(ERR_clear_error)                 \
  X(ERR_error_string_n)              \
  X(ERR_get_error)                   \
  X(EVP_CIPHER_CTX_ctrl)             \
  X(EVP_CIPHER_CTX_free)             \
  X(EVP_CIPHER_CTX_new)              \
  X(EVP_DecodeBlock)                 \
  X(EVP_EncodeBlock)                 \
  X(EVP_EncryptFinal_ex)             \
  X(EVP_EncryptInit_ex)              \
  X(EVP_EncryptUpdate)               \
  X(EVP_PKEY_CTX_add1_hkdf_info)     \
  X(EVP_PKEY_CTX_free)               \
  X(EVP_PKEY_CTX_new_id)             \
  X(EVP_PKEY_CTX_set1_hkdf_key)      \
  X(EVP_PKEY_CTX_set1_hkdf_salt)     \
  X(EVP_PKEY_CTX_set_hkdf_md)        \
  X(EVP_PKEY_derive)                 \
  X(EVP_PKEY_derive_init)            \
  X(EVP_aes_256_gcm)                 \
  X(EVP_sha256)                      \
  X(OPENSSL_cleanse)                 \
  X(RAND_bytes)

// The list has the encrypting half of the cipher calls and no decrypting ones, so code that needs
// another function must add it there first.
struct CryptoApi {
  // Names the interface of major version 3, which the OpenSSL headers of the build have to match.
  static constexpr const char* SONAME = "libcrypto.so.3";
  VELTRANO_CRYPTO_FUNCTIONS(VELTRANO_LIBRARY_SLOT)
  static void bind(SymbolBinder& bind, CryptoApi& api) { VELTRANO_CRYPTO_FUNCTIONS(VELTRANO_LIBRARY_BIND) }
};

// libcrypto, opened on first use and kept for the life of the process.
inline Result<const CryptoApi*> load_libcrypto() { return process_library<CryptoApi>().load(); }

}  // namespace veltrano::shell
