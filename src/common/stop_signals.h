// SIGINT and SIGTERM as a request to stop: the programs finish what they are
// doing (a pass, a block) and then end with 128 + the signal's number.
#pragma once

namespace chiptape {

// Replaces the handlers of SIGINT and SIGTERM with one that records the signal.
void InstallStopSignals();
// The signal that asked to stop, or 0 while none has.
int StopSignal();

}  // namespace chiptape
