#pragma once

#include <sodium.h>

#include "shell/libs/shared_library.h"

namespace veltrano::shell {

// Every libsodium function the shell calls.
#define VELTRANO_SODIUM_FUNCTIONS(X)        \
  X(crypto_core_ed25519_is_valid_point)     \
  X(crypto_core_ed25519_scalar_reduce)      \
  X(crypto_core_ed25519_sub)                \
  X(crypto_generichash_final)               \
  X(crypto_generichash_init)                \
  X(crypto_generichash_update)              \
  X(crypto_hash_sha512_final)               \
  X(crypto_hash_sha512_init)                \
  X(crypto_hash_sha512_update)              \
  X(crypto_scalarmult_ed25519_base_noclamp) \
  X(crypto_scalarmult_ed25519_noclamp)      \
  X(crypto_sign_verify_detached)            \
  X(sodium_init)                            \
  X(sodium_memcmp)

struct SodiumApi {
  static constexpr const char* SONAME = "libsodium.so.23";
  VELTRANO_SODIUM_FUNCTIONS(VELTRANO_LIBRARY_SLOT)
  static void bind(SymbolBinder& bind, SodiumApi& api) { VELTRANO_SODIUM_FUNCTIONS(VELTRANO_LIBRARY_BIND) }
};

// libsodium, opened on first use and kept for the life of the process.
inline Result<const SodiumApi*> load_libsodium() { return process_library<SodiumApi>().load(); }
// Its functions; only after load_libsodium() has succeeded.
inline const SodiumApi& libsodium() { return process_library<SodiumApi>().api(); }

// Loads libsodium (the first time) and initialises it, once per process.
inline Status ensure_sodium_initialised() {
  auto loaded = load_libsodium();
  if (!loaded) return loaded.error();
  static const int initialised = (*loaded)->sodium_init();
  (void)initialised;
  return ok_status();
}

}  // namespace veltrano::shell
