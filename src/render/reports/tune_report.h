// The --info report: what a tune or a playlist says, in words for people
// or as one JSON object for scripts.
#pragma once

#include <string>
#include <vector>

#include "playback/play_order.h"
#include "render/render_length.h"
#include "tune/tune_info.h"

namespace chiptape {

// One "field: value" line per header field, then one line per song, the
// playlist, the text notes. file_name heads the report. Bytes that would
// upset a terminal are shown as '?'.
std::string FormatTuneInfo(const std::string& file_name, const TuneInfo& info);

// The report of what LoadPlayOrder read from file_name: a tune's (as
// FormatTuneInfo), or a playlist's entries followed by each tune's report;
// the warnings last, one per line. own_rate: the tunes play at their own
// rate (--tempo header, the console rules), which the play speed line says.
std::string FormatPlayOrderInfo(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings, bool own_rate = false);

// A song's number and the length a render of it takes.
struct NumberedLength {
  uint32_t song;
  SongLength length;
};

// The same as one JSON object on one line; with lengths (--length auto), its
// "lengths" array holds each song's: the whole and the fade in frames and
// milliseconds, how it was found, the rule and, for a loop, its intro and
// loop in play calls.
std::string FormatPlayOrderJson(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings,
                                const std::vector<NumberedLength>* lengths = nullptr);

// Milliseconds as m:ss (h:mm:ss from an hour), with .mmm when not whole.
std::string FormatDuration(int64_t ms);

}  // namespace chiptape
