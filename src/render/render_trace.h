// The --trace file: one line per write the tune makes to the sound and bank
// registers, "FRAMES $ADDR $VALUE", FRAMES being the frames rendered before it.
#pragma once

#include <cstdint>
#include <string>

// Opens the trace file ("-": standard output); writes made once frame_limit
// frames are rendered are left out, since they shape no frame of the output.
// False with the system's reason in error.
bool OpenTrace(const std::string& path, uint64_t frame_limit, std::string& error);
// The bus write hook that records into the open trace.
void TraceWrite(uint16_t address, uint8_t value);
// Closes the trace; false (with the reason) when any write to it failed.
bool CloseTrace(std::string& error);

// One trace line, without its newline.
std::string FormatTraceLine(uint64_t frames, uint16_t address, uint8_t value);

// Closes any open trace without a report: the program-start state.
void ResetTrace();
