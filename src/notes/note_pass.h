// Follows a song's notes: runs its machine as a render would, without the
// voices, and reads what every voice does from one moment to the next.
#pragma once

#include <cstdint>

#include "notes/score.h"
#include "playback/song_start.h"

namespace chiptape {

// The notes of the entry start names over its first `frames` frames, under
// start's rules (its observer is not told). Under the default rules the
// voices are read after init and each play call, and where the triangle's
// counted note runs out between them; under the console rules at the start
// of every frame. A routine that does not return ends the score there
// (stuck, stuck_frame).
Score FollowNotes(const SongStart& start, uint64_t frames);

}  // namespace chiptape
