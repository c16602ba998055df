// One run of chiptape-kit: every source made into a slot, the files written,
// and the set reported.
#pragma once

#include <cstdio>

#include "kit/kit_options.h"

namespace chiptape {

// Exit statuses beside 0 (done) and 2 (wrong command line).
constexpr int kKitInputFailed = 1;
constexpr int kKitOutputFailed = 5;

// Makes and writes the set the options ask for, reports it on out and each
// problem on err (one line, prefixed with the program's name). Returns the
// exit status.
int RunKit(const KitOptions& options, std::FILE* out, std::FILE* err);

// Prints the bundled sets found beside the program, one "NAME PATH" line each.
int ListBundledSets(std::FILE* out);

}  // namespace chiptape
