// A shared library opened at run time by its name (the soname it is linked
// by), and its functions looked up by name with the types its own header
// gives them. The programs open the encoders, cairo and FluidSynth this way
// only once a run needs them, so that a run that needs none starts without
// them. The CHIPTAPE_LIBRARY_* macros turn one list of a library's function
// names into a table of typed pointers and its lookup, so that each name is
// written once.
#pragma once

#include <string>

namespace chiptape {

class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  // Closes the library, if open.
  ~LoadedLibrary();

  // Opens the library named soname, its symbols resolved at once; false with
  // the loader's reason in error.
  bool Open(const char* soname, std::string& error);
  // The function called name, as the type function has; false (and error
  // saying which is missing) when the library lacks it.
  template <typename Function>
  bool Find(const char* name, Function*& function, std::string& error) const {
    function = reinterpret_cast<Function*>(Symbol(name, error));
    return function != nullptr;
  }

 private:
  void* Symbol(const char* name, std::string& error) const;
  void* handle_ = nullptr;
  std::string soname_;
};

// A library opened with its functions looked up into a Table: a struct of
// typed pointers, for which a function
//   bool FindFunctions(const LoadedLibrary& library, Table& table, std::string& error)
// (found by argument-dependent lookup) fills them in or says what is missing.
template <typename Table>
class LibraryFunctions {
 public:
  explicit LibraryFunctions(const char* soname) {
    if (library_.Open(soname, error_)) FindFunctions(library_, table_, error_);
  }
  // The functions; null when the library or one of them could not be had.
  const Table* get() const { return error_.empty() ? &table_ : nullptr; }
  // Why get() is null.
  const std::string& error() const { return error_; }

 private:
  LoadedLibrary library_;
  Table table_{};
  std::string error_;
};

// In a Table's body: one pointer for each function of a list X(name)...,
// typed by its declaration.
#define CHIPTAPE_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
// In FindFunctions: each function of the list found by its name, or false
// with the reason in error.
#define CHIPTAPE_LIBRARY_FIND(name) \
  if (!library.Find(#name, table.name, error)) return false;

}  // namespace chiptape
