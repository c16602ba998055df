// Matching a DMC sample start to a set's recordings.
#include "instruments/dpcm_recording.h"

#include <cstdio>

namespace chiptape {

namespace {

// Higher is more specific: the bank says which sample lies at an address,
// the length only how much of it is played.
int Specificity(const DpcmKey& key) { return (key.bank ? 2 : 0) + (key.length ? 1 : 0); }

bool Matches(const DpcmKey& key, const DpcmStartKey& start) {
  return key.address == start.address && (!key.length || *key.length == start.length) &&
         (!key.bank || (start.bank && *key.bank == *start.bank));
}

}  // namespace

int32_t FindDpcmRecording(const std::vector<DpcmRecording>& recordings, const DpcmStartKey& start) {
  int32_t best = -1;
  for (size_t i = 0; i < recordings.size(); ++i) {
    const DpcmRecording& r = recordings[i];
    if (r.fault != RecordingFault::kNone || !Matches(r.key, start)) continue;
    if (best < 0 || Specificity(r.key) > Specificity(recordings[best].key)) best = static_cast<int32_t>(i);
  }
  return best;
}

std::string DescribeDpcmKey(const DpcmKey& key) {
  char address[8];
  std::snprintf(address, sizeof address, "$%04X", key.address);
  std::string text = address;
  if (key.length) text += ", length " + std::to_string(*key.length);
  if (key.bank) text += ", bank " + std::to_string(*key.bank);
  return text;
}

const char* RecordingFaultText(RecordingFault fault) {
  switch (fault) {
    case RecordingFault::kNone: return "playable";
    case RecordingFault::kNoFile: return "its file could not be read";
    case RecordingFault::kNoSound: return "it holds no sound";
    case RecordingFault::kNoRate: return "its file gives a frame rate of 0";
  }
  return "";
}

}  // namespace chiptape
