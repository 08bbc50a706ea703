#include "shell/libs/shared_library.h"

#include <dlfcn.h>

namespace veltrano::shell {
namespace {

// What the dynamic loader said last, or `otherwise` when it said nothing.
Error load_error(const std::string& soname, const std::string& otherwise) {
  const char* reason = dlerror();
  return Error{"library", "could not load " + soname + ": " + (reason ? std::string(reason) : otherwise)};
}

}  // namespace

Result<SharedLibrary> SharedLibrary::open(const std::string& soname) {
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return load_error(soname, "not found");
  return SharedLibrary(soname, handle);
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

Result<void*> SharedLibrary::symbol(const char* name) const {
  dlerror();  // clears an earlier message, so only this look-up's is read
  if (void* found = dlsym(handle_, name)) return found;
  return load_error(soname_, std::string(name) + " is null");
}

}  // namespace veltrano::shell
