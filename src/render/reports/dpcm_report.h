// The list of the DPCM samples each song plays, for --info --length auto
// under the console rules: where each sample is, its length, bank, rates and
// starts, and a dpcm block line ready to paste into a configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/dpcm_survey.h"

namespace chiptape {

// Under the default rules the samples are not played, and so not listed:
// this line says so, and how to list them.
inline constexpr const char* kDpcmListedUnderConsole =
    "dpcm samples: only --sound console plays them; add it to list them\n";

// The rate indexes a sample was started at, lowest first.
std::vector<int> RatesOf(const DpcmSampleUse& use);

// "dpcm $C000 { file: dpcm-C000-17-bank1.wav length: 17 bank: 1 rate: 15 }":
// a block that plays a recording for exactly this sample, named after it;
// the bank is given in a banked tune only, the rate is the one it is started
// at most.
std::string DpcmBlockLine(const DpcmSampleUse& use, bool banked);

// The lines for one song (from 1): "  song 1: 2 samples", then two lines for
// each sample (what it is, its block). The heading comes before the first
// song: kDpcmSamplesHeading.
std::string FormatDpcmSamples(uint32_t song, const DpcmSurvey& survey);
inline constexpr const char* kDpcmSamplesHeading = "\ndpcm samples:\n";

}  // namespace chiptape
