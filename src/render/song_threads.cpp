// The three sides of a song rendered on several threads, handing chunks of
// blocks on: the machine fills a chunk with the recorded runs, the values
// of the voices it works out itself, the mixes and the blocks; the voices'
// threads fill in the recorded voices' frames; the calling thread mixes the
// chunk, hands its blocks on and gives the chunk back. A few chunks are in
// flight at once, so the machine runs ahead while the last ones are mixed.
#include "render/song_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/voice_record.h"

namespace chiptape {

namespace {

// A chunk is long enough (about 1.5 s of sound, a millisecond or so of
// work) that handing it on costs little beside it.
constexpr uint32_t kChunkBlocks = 128;
constexpr uint32_t kChunksInFlight = 4;

// A mix of count frames; the values of the voices the machine worked out
// (the voice bits `others`) lie one voice after another from `at` on.
struct MixPiece {
  uint32_t count;
  uint32_t others;
  size_t at;
};

// A block to hand on once the chunk's first `mixes` mixes are made.
struct BlockOut {
  uint32_t start_index;
  uint32_t take;
  size_t mixes;
};

struct Chunk {
  std::vector<VoiceRun> runs[kRecordedVoiceCount];
  std::vector<MixPiece> mixes;
  std::vector<int16_t> others;
  std::vector<BlockOut> blocks;
  uint32_t frames = 0;
  // Filled in by the voices' sides: each recorded voice's frames of the chunk.
  std::vector<int16_t> values[kRecordedVoiceCount];
  bool heard[kRecordedVoiceCount] = {};

  void Clear() {
    for (auto& r : runs) r.clear();
    mixes.clear();
    others.clear();
    blocks.clear();
    frames = 0;
  }
};

// A recorded voice's side: the sound it works the voice out on.
struct VoiceSide {
  Voice voice;
  std::unique_ptr<SoundState> own;
};

class SongPipeline final : public VoiceRecorder {
 public:
  SongPipeline(const SongRender& job, const FrameSink& sink) : job_(job), sink_(sink) {}

  // The machine's thread: the song's blocks, each chunk published when full
  // and the last one when the render ends.
  void RunMachine(Machine& m) {
    OutputRing ring;
    TakeSlot(0);
    SongRenderResult r = RenderBlocks(job_, m, ring, [&](uint32_t start_index, uint32_t take, uint64_t) {
      Chunk& c = Filling();
      c.blocks.push_back(BlockOut{start_index, take, c.mixes.size()});
      if (c.blocks.size() == kChunkBlocks) Publish();
      return !stop_.load(std::memory_order_relaxed);
    });
    std::lock_guard<std::mutex> lock(mutex_);
    machine_result_ = r;
    machine_done_ = true;
    if (filling_ready_) ++published_;  // the last chunk, however full
    for_voices_.notify_all();
    for_mix_.notify_one();
  }

  void Run(Voice voice, const VoiceRun& run) override { Filling().runs[static_cast<uint8_t>(voice)].push_back(run); }

  void Mix(const int16_t* const (&voices)[kVoiceCount], uint32_t count) override {
    Chunk& c = Filling();
    MixPiece piece{count, 0, c.others.size()};
    for (int v = 0; v < kVoiceCount; ++v) {
      if (IsRecordedVoice(static_cast<uint8_t>(v)) || voices[v] == nullptr) continue;
      piece.others |= 1u << v;
      c.others.insert(c.others.end(), voices[v], voices[v] + count);
    }
    c.mixes.push_back(piece);
    c.frames += count;
  }

  // A voice thread's part: the chunks in order, each of its voices' runs.
  void RunVoices(std::vector<VoiceSide>& sides) {
    for (uint64_t seq = 0;; ++seq) {
      if (!WaitPublished(seq, for_voices_)) return;
      WorkVoices(chunks_[seq % kChunksInFlight], sides);
      std::lock_guard<std::mutex> lock(mutex_);
      voices_done_[seq % kChunksInFlight] += static_cast<uint32_t>(sides.size());
      for_mix_.notify_one();
    }
  }

  // The calling thread's part: each chunk mixed once its voices are in (the
  // voices in `sides` worked out here first) and its blocks handed on.
  SongRenderResult RunMix(SoundState& mix, std::vector<VoiceSide>& sides) {
    auto ring = std::make_unique<OutputRing>();
    uint64_t delivered = 0;
    bool sink_failed = false;
    for (uint64_t seq = 0; !sink_failed; ++seq) {
      if (!WaitPublished(seq, for_mix_)) break;
      Chunk& c = chunks_[seq % kChunksInFlight];
      WorkVoices(c, sides);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        voices_done_[seq % kChunksInFlight] += static_cast<uint32_t>(sides.size());
        for_mix_.wait(lock, [&] { return voices_done_[seq % kChunksInFlight] == kRecordedVoiceCount; });
      }
      sink_failed = !MixChunk(c, mix, *ring, delivered);
      std::lock_guard<std::mutex> lock(mutex_);
      if (sink_failed) stop_.store(true, std::memory_order_relaxed);
      ++mixed_;
      for_machine_.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    SongRenderResult result = machine_result_;
    result.frames = delivered;
    result.sink_failed = sink_failed || result.sink_failed;
    return result;
  }

  // Stops every side (the mix's end being reached some other way).
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true, std::memory_order_relaxed);
    for_machine_.notify_all();
    for_voices_.notify_all();
    for_mix_.notify_all();
  }

 private:
  Chunk& Filling() { return chunks_[filling_ % kChunksInFlight]; }

  // Waits for the chunk `seq` to be free (mixed out of its place), then
  // fills it; once the render stops, it fills nothing (the machine's
  // render ends at the block under way).
  void TakeSlot(uint64_t seq) {
    std::unique_lock<std::mutex> lock(mutex_);
    for_machine_.wait(lock, [&] { return seq < mixed_ + kChunksInFlight || stop_.load(std::memory_order_relaxed); });
    if (stop_.load(std::memory_order_relaxed)) return;
    filling_ = seq;
    Filling().Clear();
    voices_done_[seq % kChunksInFlight] = 0;
    filling_ready_ = true;
  }

  void Publish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++published_;
      filling_ready_ = false;
      for_voices_.notify_all();
      for_mix_.notify_one();
    }
    TakeSlot(filling_ + 1);
  }

  // Whether chunk `seq` is published; false once it never will be (or the
  // render stops).
  bool WaitPublished(uint64_t seq, std::condition_variable& waiting) {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting.wait(lock, [&] { return published_ > seq || machine_done_ || stop_.load(std::memory_order_relaxed); });
    return published_ > seq && !stop_.load(std::memory_order_relaxed);
  }

  static void WorkVoices(Chunk& c, std::vector<VoiceSide>& sides) {
    for (VoiceSide& side : sides) {
      const auto v = static_cast<uint8_t>(side.voice);
      std::vector<int16_t>& values = c.values[v];
      values.resize(c.frames);
      bool heard = false;
      uint32_t at = 0;
      for (const VoiceRun& run : c.runs[v]) {
        heard = ReplayVoiceRun(*side.own, side.voice, run, values.data() + at) || heard;
        at += run.count;
      }
      c.heard[v] = heard;
    }
  }

  // The chunk's mixes into ring, in order, each block handed on once the
  // mixes before it are made. False when the sink refused a block.
  bool MixChunk(const Chunk& c, SoundState& mix, OutputRing& ring, uint64_t& delivered) {
    size_t next_mix = 0;
    uint32_t frame = 0;
    auto mix_up_to = [&](size_t end) {
      for (; next_mix < end; ++next_mix) {
        const MixPiece& piece = c.mixes[next_mix];
        const int16_t* voices[kVoiceCount] = {};
        for (Voice v : kRecordedVoices) {
          const auto i = static_cast<uint8_t>(v);
          if (c.heard[i]) voices[i] = c.values[i].data() + frame;
        }
        size_t at = piece.at;
        for (int v = 0; v < kVoiceCount; ++v) {
          if ((piece.others >> v & 1) == 0) continue;
          voices[v] = c.others.data() + at;
          at += piece.count;
        }
        MixIntoRing(mix, ring, voices, piece.count);
        frame += piece.count;
      }
    };
    for (const BlockOut& block : c.blocks) {
      mix_up_to(block.mixes);
      if (!DeliverBlock(job_, ring, block.start_index, block.take, delivered, sink_)) return false;
      delivered += block.take;
    }
    mix_up_to(c.mixes.size());
    return true;
  }

  const SongRender& job_;
  const FrameSink& sink_;
  Chunk chunks_[kChunksInFlight];

  std::mutex mutex_;
  // Each side waits on its own: the machine for a chunk to fill, the
  // voices' threads for one to work on, the mix for one to mix.
  std::condition_variable for_machine_, for_voices_, for_mix_;
  // Guarded by mutex_ (the chunks' contents by the counts: a chunk is the
  // machine's until published, the voices' until they are done, then the
  // mix's until mixed).
  uint64_t filling_ = 0;
  bool filling_ready_ = false;
  uint64_t published_ = 0;
  uint64_t mixed_ = 0;
  uint32_t voices_done_[kChunksInFlight] = {};
  bool machine_done_ = false;
  SongRenderResult machine_result_;
  std::atomic<bool> stop_{false};
};

}  // namespace

bool RendersOnThreads(const SongRender& job, uint32_t threads) {
  return threads > 1 && (job.keys == nullptr || job.keys->empty()) && job.listener == nullptr &&
         !job.machine_made && job.start + job.frames >= kThreadedRenderFrames;
}

SongRenderResult RenderSongOnThreads(const SongRender& job, const FrameSink& sink, uint32_t threads) {
  if (!RendersOnThreads(job, threads)) return RenderSong(job, sink);
  auto m = std::make_unique<Machine>();
  const StuckRoutine stuck = BeginSong(*m, StartOfRender(job));
  if (stuck != StuckRoutine::kNone) return RenderSong(job, sink);  // nothing to share out
  // The voices dealt out to the voice threads, the rest (with two threads,
  // all) worked out by the mix's.
  const uint32_t voice_threads = std::min<uint32_t>(std::min(threads, kMostSongThreads) - 2, kRecordedVoiceCount);
  std::vector<std::vector<VoiceSide>> sides(voice_threads + 1);
  for (int i = 0; i < kRecordedVoiceCount; ++i) {
    const uint32_t t = voice_threads == 0 ? 0 : 1 + static_cast<uint32_t>(i) % voice_threads;
    sides[t].push_back(VoiceSide{kRecordedVoices[i], std::make_unique<SoundState>(m->sound)});
  }
  auto mix = std::make_unique<SoundState>(m->sound);
  SongPipeline pipeline(job, sink);
  m->sound.recorder = &pipeline;
  std::thread machine([&] { pipeline.RunMachine(*m); });
  std::vector<std::thread> voices;
  for (uint32_t t = 1; t <= voice_threads; ++t) voices.emplace_back([&, t] { pipeline.RunVoices(sides[t]); });
  SongRenderResult result = pipeline.RunMix(*mix, sides[0]);
  pipeline.Stop();
  machine.join();
  for (std::thread& t : voices) t.join();
  return result;
}

}  // namespace chiptape
