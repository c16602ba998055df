// chiptape-kit: makes an instrument set from recordings or a soundfont.
#include <cstdio>
#include <string>

#include "kit/kit_options.h"
#include "kit/kit_run.h"

#ifndef CHIPTAPE_VERSION
#define CHIPTAPE_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  KitOptions options;
  std::string error;
  if (!ParseKitOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n", chiptape::UsageErrorLine("chiptape-kit", error).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(KitUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("chiptape-kit %s\n", CHIPTAPE_VERSION);
    return 0;
  }
  if (options.list_sets) return ListBundledSets(stdout);
  return RunKit(options, stdout, stderr);
}
