// The DPCM sample list in words.
#include "render/reports/dpcm_report.h"

#include <cstdio>

namespace chiptape {

namespace {

// Turns a song's surveyed samples into text: FormatDpcmSamples writes a count, then two lines for
// each sample, with RatesOf giving the rates it lists and DpcmBlockLine the block. Samples keep
// the order of the survey, which is only read. Addresses are padded to four digits, so 0x00C0
// reads 00C0.
std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

std::string Count(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<int> RatesOf(const DpcmSampleUse& use) {
  std::vector<int> rates;
  for (int r = 0; r < 16; ++r) {
    if (use.rate_starts[r] != 0) rates.push_back(r);
  }
  return rates;
}

std::string DpcmBlockLine(const DpcmSampleUse& use, bool banked) {
  int rate = 0;
  for (int r = 1; r < 16; ++r) {
    // The strict comparison keeps the lowest index on a tie: 3 starts each at rates 4 and 15 give
    // 4. With no starts the result is 0.
    if (use.rate_starts[r] > use.rate_starts[rate]) rate = r;
  }
  const bool bank = banked && use.bank >= 0;
  // The bank joins the file name so that samples of equal address and length in different banks
  // get different names.
  std::string name = "dpcm-" + Hex4(use.address) + "-" + std::to_string(use.length);
  if (bank) name += "-bank" + std::to_string(use.bank);
  std::string line = "dpcm $" + Hex4(use.address) + " { file: " + name + ".wav length: " + std::to_string(use.length);
  if (bank) line += " bank: " + std::to_string(use.bank);
  return line + " rate: " + std::to_string(rate) + " }";
}

std::string FormatDpcmSamples(uint32_t song, const DpcmSurvey& survey) {
  const std::vector<DpcmSampleUse>& uses = survey.samples.uses;
  std::string text = "  song " + std::to_string(song) + ": " +
                     (uses.empty() ? std::string("none") : Count(static_cast<uint32_t>(uses.size()), "sample", "samples")) +
                     "\n";
  for (const DpcmSampleUse& use : uses) {
    const std::vector<int> rates = RatesOf(use);
    std::string rate_words = rates.size() == 1 ? "rate " : "rates ";
    for (size_t i = 0; i < rates.size(); ++i) rate_words += (i == 0 ? "" : ", ") + std::to_string(rates[i]);
    // The bank is shown here even when survey.banked is false, unlike in the block line.
    text += "    $" + Hex4(use.address) + ", " + std::to_string(use.length) + " bytes, " +
            (use.bank >= 0 ? "bank " + std::to_string(use.bank) : std::string("no bank")) + ", " + rate_words +
            ", started " + Count(use.starts, "time", "times") + "\n";
    text += "      " + DpcmBlockLine(use, survey.banked) + "\n";
  }
  return text;
}

}  // namespace chiptape
