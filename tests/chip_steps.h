// The expansion chips' tests as scripts: each step writes registers to one
// chip and checks what one voice then reports, from pitch to note-ons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "chips/chip_voice.h"

namespace chip_test {

using chiptape::ChipVoice;
using chiptape::ConsoleRegion;

struct Write {
  uint16_t address;
  uint8_t value;
};

// Writes to registers behind a select port and a data port (VRC7, 5B):
// each pair selects its register, then writes it.
inline std::vector<Write> Selected(uint16_t select, uint16_t data,
                                   std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
  std::vector<Write> writes;
  for (const auto& [reg, value] : pairs) {
    writes.push_back({select, reg});
    writes.push_back({data, value});
  }
  return writes;
}

// What a voice must report after a step; a negative figure is not checked.
struct Expect {
  bool sounding = true;
  uint32_t new_notes = 0;  // note-ons during the step's writes
  double hz = -1;          // NTSC
  double pal_hz = -1;
  double amplitude = -1;
  int64_t timbre = -1;
  int64_t level = -1;
  bool unplayable = false;
};

struct Step {
  const char* what;
  std::vector<Write> writes;
  int voice;
  Expect expect;
};

// The largest error a figure given to two decimals may have.
inline constexpr double kHzTolerance = 0.01;

// Runs the steps in order on one chip, so that each starts where the one
// before left it.
template <class Chip>
void RunSteps(Chip& chip, std::span<const Step> steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const uint32_t notes_before = chip.Voice(step.voice, ConsoleRegion::kNtsc).note_ons;
    for (const Write& w : step.writes) chip.Write(w.address, w.value);
    const ChipVoice v = chip.Voice(step.voice, ConsoleRegion::kNtsc);
    const Expect& e = step.expect;
    EXPECT_EQ(v.sounding, e.sounding);
    EXPECT_EQ(v.note_ons - notes_before, e.new_notes);
    EXPECT_EQ(v.unplayable, e.unplayable);
    if (e.hz >= 0) {
      EXPECT_NEAR(v.hz, e.hz, kHzTolerance);
    }
    if (e.pal_hz >= 0) {
      EXPECT_NEAR(chip.Voice(step.voice, ConsoleRegion::kPal).hz, e.pal_hz, kHzTolerance);
    }
    if (e.amplitude >= 0) {
      EXPECT_NEAR(v.amplitude, e.amplitude, 1e-9);
    }
    if (e.timbre >= 0) {
      EXPECT_EQ(v.timbre, e.timbre);
    }
    if (e.level >= 0) {
      EXPECT_EQ(v.level, e.level);
    }
  }
}

}  // namespace chip_test
