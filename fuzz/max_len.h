// Each target's longest input, given where its reader's limits are named, so
// that every run of it (scripts/test, or by hand) tries inputs up to and past
// them; libFuzzer otherwise caps inputs at its largest seed, or at 4 KB.
// libFuzzer reads its flags only after LLVMFuzzerInitialize, which may add
// to them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Adds -max_len=bytes to libFuzzer's command line, unless it names one
// already. For the target's LLVMFuzzerInitialize.
inline void DefaultMaxLen(int* argc, char*** argv, size_t bytes) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
  }
  // libFuzzer keeps using the command line, so it lives to the end.
  static std::string flag;
  static std::vector<char*> args;
  flag = "-max_len=" + std::to_string(bytes);
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  ++*argc;
  *argv = args.data();
}
