// The --info report: the NSF header in words.
#pragma once

#include <cstdint>
#include <string>

#include "nsf/nsf_image.h"

// The expansion chips that header byte $7B names, comma-separated; empty
// when it names none.
std::string ExpansionSoundNames(uint8_t flags);

// One "field: value" line per header field; file_name heads the report.
std::string FormatNsfInfo(const std::string& file_name, const uint8_t (&header)[kNsfHeaderSize]);
