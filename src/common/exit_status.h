// The exit statuses of the programs, defined once: every program's entry
// ends with one of these (or 128 + a stop signal).
#pragma once

namespace chiptape {

enum ExitStatus : int {
  kExitOk = 0,
  kExitTune = 1,    // the tune cannot be read, or is no tune
  kExitConfig = 1,  // the configuration cannot be read, or --check found a problem
  kExitUsage = 2,   // a wrong command line
  kExitStuck = 3,   // a tune routine did not return
  kExitSdl = 4,     // the player's window or sound device cannot be opened
  kExitOutput = 5,  // an output file cannot be written
};

}  // namespace chiptape
