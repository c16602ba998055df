// One render to one file: the WAV (and its trace), with what the user is told
// when it cannot be written, is stopped, or the tune gets stuck.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "playback/dpcm_survey.h"
#include "playback/play_order.h"
#include "render/output/encoded_output.h"
#include "render/render_length.h"
#include "render/render_options.h"

namespace chiptape {

// What every render of one run shares.
struct Session {
  Session(const RenderOptions& o, const PlayOrder& songs, const InstrumentSet& instruments)
      : options(o), order(songs), set(instruments) {}
  const RenderOptions& options;
  const PlayOrder& order;
  const InstrumentSet& set;  // loaded once; every render reads it
  // The progress bar counts kProgressPerFile units a file; this file's
  // start among them.
  uint64_t progress_base = 0;
  std::map<uint32_t, SongLength> lengths;  // by song, once chosen
  // What the renders used that only the console rules play, pooled over the
  // run's renders (on every thread) for the one notice at its end.
  std::atomic<uint32_t>* unplayed = nullptr;
  // Threads each song's render may take (RenderSongOnThreads).
  uint32_t song_threads = 1;
};

// How often play is called for the entry at position (zero-based): every
// 720 frames, or at its tune's own rate (--tempo header, the console rules'
// default).
PlayPeriod PlayPeriodOf(const RenderOptions& o, const PlayOrder& order, uint32_t position);

// The length of song (from 1) as the options and the tune say, found by a
// voiceless pass when it must be; kept in the session for its other files.
const SongLength& LengthOfSong(Session& session, uint32_t song);

// The DPCM samples song (from 1) plays under the console rules over the
// length LengthOfSong gives it, found by a run of their own.
DpcmSurvey SurveyOfSong(Session& session, uint32_t song);

constexpr uint64_t kProgressPerFile = 1000;

struct RenderRequest {
  uint32_t song;        // the song or playlist entry, counted from 1
  const char* stem;     // "" for the mix
  uint32_t muted;       // voice bits
  bool traced;
  std::string path;     // the file; "-" for standard output
  SongTags tags;        // for the formats that carry them
};

// Renders request into its file. Returns the exit status it calls for:
// kExitOk, kExitStuck, kExitOutput, or 128 + the signal when a stop signal
// ended it.
int RenderToFile(Session& session, const RenderRequest& request);

}  // namespace chiptape
