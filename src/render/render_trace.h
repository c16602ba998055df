// The --trace file: one line per write the tune makes to the sound and bank
// registers, "FRAMES $ADDR $VALUE", FRAMES being the frames rendered before it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "nsf/nsf_memory.h"
#include "playback/machine.h"

namespace chiptape {

class TraceFile : public BusWriteListener {
 public:
  TraceFile() = default;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  // Closes it without a report when it is still open.
  ~TraceFile();

  // Opens the trace file ("-": standard output); writes made once
  // frame_limit frames are rendered are left out, since they shape no frame
  // of the output. False with the system's reason in error.
  bool Open(const std::string& path, uint64_t frame_limit, std::string& error);
  // The machine whose writes it records: its clock gives each line's frame.
  void Follow(const Machine& m) { machine_ = &m; }
  void OnBusWrite(uint16_t address, uint8_t value) override;
  // Closes the trace; false (with the reason) when any write to it failed.
  bool Close(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  const Machine* machine_ = nullptr;
  uint64_t frame_limit_ = 0;
  int failure_ = 0;  // errno of the first failed write, 0 when none
};

// One trace line, without its newline.
std::string FormatTraceLine(uint64_t frames, uint16_t address, uint8_t value);

}  // namespace chiptape
