// Opening a library and finding its functions through the dynamic loader.
#include "common/loaded_library.h"

#include <dlfcn.h>

namespace chiptape {

// Holds one dlopen handle from Open until destruction and looks names up in it, so the addresses
// Symbol returns can be relied on only while the object lives. A success leaves error as it was.
LoadedLibrary::~LoadedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool LoadedLibrary::Open(const char* soname, std::string& error) {
  soname_ = soname;
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ != nullptr) return true;
  // dlerror may return null, which a std::string cannot be assigned from.
  const char* reason = dlerror();
  error = reason != nullptr ? reason : soname_ + " cannot be loaded";
  return false;
}

void* LoadedLibrary::Symbol(const char* name, std::string& error) const {
  if (handle_ == nullptr) {
    error = soname_ + " is not loaded";
    return nullptr;
  }
  void* address = dlsym(handle_, name);
  if (address == nullptr) error = soname_ + " has no " + name;
  return address;
}

}  // namespace chiptape
