// One song rendered on several threads: the song's machine runs on a thread
// of its own and records what the slot voices need (voice_record.h), a
// chunk of blocks at a time; the voices' frames are worked out from the
// record on other threads, each voice in order on one of them; and the
// calling thread mixes each chunk in the voice table's order and hands its
// blocks to the sink. The frames are RenderSong's, bit for bit
// (SongThreads.FramesAreTheOneThreadRender).
#pragma once

#include <cstdint>

#include "render/render_song.h"

namespace chiptape {

// The most threads one song's render uses: the machine's, the mix's and one
// for each recorded voice.
constexpr uint32_t kMostSongThreads = 6;
// A render of fewer frames stays on one thread: starting threads would cost
// more than they save.
constexpr uint64_t kThreadedRenderFrames = 5 * 44100;

// Whether RenderSongOnThreads takes job onto more than one thread: a render
// of kThreadedRenderFrames or more, pressing no keys (which change the voices'
// choices as they go), watching no writes and not told of its machine (a
// trace, which reads the machine as it goes).
bool RendersOnThreads(const SongRender& job, uint32_t threads);

// RenderSong(job, sink) on up to `threads` threads (the calling one among
// them, which calls the sink), or as RenderSong where RendersOnThreads says
// no. With two threads the calling one works the voices out as well as
// mixing them.
SongRenderResult RenderSongOnThreads(const SongRender& job, const FrameSink& sink, uint32_t threads);

}  // namespace chiptape
