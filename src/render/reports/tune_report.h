// The --info report: what a tune or a playlist says, in words for people
// or as one JSON object for scripts.
#pragma once

#include <string>
#include <vector>

#include "playback/play_order.h"
#include "tune/tune_info.h"

namespace chiptape {

// One "field: value" line per header field, then one line per song, the
// playlist, the text notes. file_name heads the report. Bytes that would
// upset a terminal are shown as '?'.
std::string FormatTuneInfo(const std::string& file_name, const TuneInfo& info);

// The report of what LoadPlayOrder read from file_name: a tune's (as
// FormatTuneInfo), or a playlist's entries followed by each tune's report;
// the warnings last, one per line.
std::string FormatPlayOrderInfo(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings);

// The same as one JSON object on one line.
std::string FormatPlayOrderJson(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings);

// Milliseconds as m:ss (h:mm:ss from an hour), with .mmm when not whole.
std::string FormatDuration(int64_t ms);

}  // namespace chiptape
