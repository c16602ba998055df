// Libraries opened at run time: a function found with its header's type and
// called, and the reasons given for a library or a function that is not there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/loaded_library.h"

namespace {

using namespace chiptape;

#define MATH_FUNCTIONS(X) X(cos) X(ldexp)

struct MathTable {
  MATH_FUNCTIONS(CHIPTAPE_LIBRARY_POINTER)
};

bool FindFunctions(const LoadedLibrary& library, MathTable& table, std::string& error) {
  MATH_FUNCTIONS(CHIPTAPE_LIBRARY_FIND)
  return true;
}

struct MissingTable {
  double (*chiptape_no_such_function)(double) = nullptr;
};

bool FindFunctions(const LoadedLibrary& library, MissingTable& table, std::string& error) {
  return library.Find("chiptape_no_such_function", table.chiptape_no_such_function, error);
}

TEST(LoadedLibraryTest, FunctionsAreFoundWithTheirTypesAndCalled) {
  const LibraryFunctions<MathTable> math("libm.so.6");
  ASSERT_NE(math.get(), nullptr) << math.error();
  EXPECT_EQ(math.get()->cos(0.0), 1.0);
  EXPECT_EQ(math.get()->ldexp(3.0, 4), 48.0);
}

TEST(LoadedLibraryTest, WhatIsMissingIsNamed) {
  const LibraryFunctions<MathTable> none("libchiptape-no-such-library.so.0");
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_NE(none.error().find("libchiptape-no-such-library.so.0"), std::string::npos) << none.error();
  const LibraryFunctions<MissingTable> missing("libm.so.6");
  EXPECT_EQ(missing.get(), nullptr);
  EXPECT_EQ(missing.error(), "libm.so.6 has no chiptape_no_such_function");
}

}  // namespace
