// The --info report: the NSF header in words.
#pragma once

#include <cstdint>
#include <string>

#include "nsf/nsf_image.h"
#include "nsf/nsf_text.h"

// One "field: value" line per header field; file_name heads the report.
std::string FormatNsfInfo(const std::string& file_name, const uint8_t (&header)[kNsfHeaderSize]);
