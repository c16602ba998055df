// chiptape-kit: makes an instrument set from recordings or a soundfont.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/kit_options.h"
#include "kit/kit_run.h"

using namespace chiptape;

#ifndef CHIPTAPE_VERSION
#define CHIPTAPE_VERSION "unknown"
#endif

namespace {

// status, unless what was printed on standard output could not all be
// written: then the one line and the output failure's status.
int FlushStandardOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "chiptape-kit: cannot write standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return kKitOutputFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  KitOptions options;
  std::string error;
  if (!ParseKitOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n", chiptape::UsageErrorLine("chiptape-kit", error).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(KitUsage().c_str(), stdout);
    return FlushStandardOutput(0);
  }
  if (options.version) {
    std::printf("chiptape-kit %s\n", CHIPTAPE_VERSION);
    return FlushStandardOutput(0);
  }
  if (options.list_sets) return FlushStandardOutput(ListBundledSets(stdout));
  // A write past a file-size limit then fails as a full disk does, with its
  // reason, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const int status = RunKit(options, stdout, stderr);
  return status == 0 ? FlushStandardOutput(status) : status;
}
