// The expansion chips and the voices they bring, as tables a voice table and
// a mixer take rows from: each chip's header bit, mixe device and loudness
// against a full console pulse, and each voice's name and full scale.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace chiptape {

enum class ExpansionChip : uint8_t { kVrc6, kVrc7, kFds, kMmc5, kN163, kSunsoft5b };

enum class ChipVoiceKind : uint8_t {
  kVrc6Pulse,
  kVrc6Saw,
  kVrc7Fm,
  kFdsWave,
  kMmc5Pulse,
  kMmc5Pcm,
  kN163Wave,
  kSunsoftTone,
};

// Levels measured on hardware against a full-volume console pulse (RMS, at
// the same pitch), each for the chip's reference tone: what a mixe chunk's
// entry for the chip replaces.
inline constexpr double kVrc6LevelDb = 0.0;      // a pulse at V 15
inline constexpr double kVrc7LevelDb = 11.0;     // a pseudo-square instrument at V 0
inline constexpr double kFdsLevelDb = 7.0;       // gain 32, master volume 1
inline constexpr double kMmc5LevelDb = 0.0;      // a pulse at V 15
inline constexpr double kN163LevelDb = 18.0;     // one channel at V 15: the loudest group of games
inline constexpr double kSunsoftLevelDb = -1.3;  // a tone at V 12

struct ExpansionChipRow {
  ExpansionChip chip;
  std::string_view name;
  uint8_t header_bit;   // in NSF byte $7B and NSFe INFO byte $07
  uint8_t mixe_device;  // its device number in a mixe chunk
  double level_db;      // the reference tone against a full console pulse
  uint8_t voices;       // the most it can sound at once
};

inline constexpr ExpansionChipRow kExpansionChips[] = {
    {ExpansionChip::kVrc6, "VRC6", 0, 2, kVrc6LevelDb, 3},
    {ExpansionChip::kVrc7, "VRC7", 1, 3, kVrc7LevelDb, 6},
    {ExpansionChip::kFds, "FDS", 2, 4, kFdsLevelDb, 1},
    {ExpansionChip::kMmc5, "MMC5", 3, 5, kMmc5LevelDb, 3},
    {ExpansionChip::kN163, "Namco 163", 4, 6, kN163LevelDb, 8},
    {ExpansionChip::kSunsoft5b, "Sunsoft 5B", 5, 7, kSunsoftLevelDb, 3},
};

// What a voice's level is measured against: a console pulse at volume 15,
// or the console's DAC ($4011) holding the same value.
enum class LevelReference : uint8_t { kConsolePulse, kConsoleDac };

struct ChipVoiceRow {
  ExpansionChip chip;
  ChipVoiceKind kind;
  uint8_t index;  // the voice's number in its chip's Voice()
  std::string_view name;
  LevelReference reference = LevelReference::kConsolePulse;
  // The voice at full scale over the chip's reference tone, as an amplitude.
  double full_scale = 1.0;
};

// The VRC6's DAC: a full saw peaks at 31 units, a full pulse at 15.
inline constexpr double kVrc6SawFullScale = 31.0 / 15.0;
// The MMC5's 8-bit PCM sounds as the console's 7-bit DAC for the same value.
inline constexpr double kMmc5PcmFullScale = 255.0 / 127.0;
// V 15 is three 3 dB steps above the 5B's V 12 reference tone: 10^(9/20).
inline constexpr double kSunsoftToneFullScale = 2.8183829312644537;

inline constexpr ChipVoiceRow kChipVoices[] = {
    {ExpansionChip::kVrc6, ChipVoiceKind::kVrc6Pulse, 0, "VRC6 pulse 1"},
    {ExpansionChip::kVrc6, ChipVoiceKind::kVrc6Pulse, 1, "VRC6 pulse 2"},
    {ExpansionChip::kVrc6, ChipVoiceKind::kVrc6Saw, 2, "VRC6 saw", LevelReference::kConsolePulse,
     kVrc6SawFullScale},
    {ExpansionChip::kVrc7, ChipVoiceKind::kVrc7Fm, 0, "VRC7 FM 1"},
    {ExpansionChip::kVrc7, ChipVoiceKind::kVrc7Fm, 1, "VRC7 FM 2"},
    {ExpansionChip::kVrc7, ChipVoiceKind::kVrc7Fm, 2, "VRC7 FM 3"},
    {ExpansionChip::kVrc7, ChipVoiceKind::kVrc7Fm, 3, "VRC7 FM 4"},
    {ExpansionChip::kVrc7, ChipVoiceKind::kVrc7Fm, 4, "VRC7 FM 5"},
    {ExpansionChip::kVrc7, ChipVoiceKind::kVrc7Fm, 5, "VRC7 FM 6"},
    {ExpansionChip::kFds, ChipVoiceKind::kFdsWave, 0, "FDS wave"},
    {ExpansionChip::kMmc5, ChipVoiceKind::kMmc5Pulse, 0, "MMC5 pulse 1"},
    {ExpansionChip::kMmc5, ChipVoiceKind::kMmc5Pulse, 1, "MMC5 pulse 2"},
    {ExpansionChip::kMmc5, ChipVoiceKind::kMmc5Pcm, 2, "MMC5 PCM", LevelReference::kConsoleDac,
     kMmc5PcmFullScale},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 0, "N163 1"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 1, "N163 2"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 2, "N163 3"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 3, "N163 4"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 4, "N163 5"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 5, "N163 6"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 6, "N163 7"},
    {ExpansionChip::kN163, ChipVoiceKind::kN163Wave, 7, "N163 8"},
    {ExpansionChip::kSunsoft5b, ChipVoiceKind::kSunsoftTone, 0, "5B A",
     LevelReference::kConsolePulse, kSunsoftToneFullScale},
    {ExpansionChip::kSunsoft5b, ChipVoiceKind::kSunsoftTone, 1, "5B B",
     LevelReference::kConsolePulse, kSunsoftToneFullScale},
    {ExpansionChip::kSunsoft5b, ChipVoiceKind::kSunsoftTone, 2, "5B C",
     LevelReference::kConsolePulse, kSunsoftToneFullScale},
};

// The expansion voice whose value is set frame by frame, as the DPCM's is.
constexpr int kPcmVoice = [] {
  for (int n = 0; n < static_cast<int>(std::size(kChipVoices)); ++n)
    if (kChipVoices[n].kind == ChipVoiceKind::kMmc5Pcm) return n;
  return -1;
}();

// The row of chip (the table is in the enum's order: chip_table.cpp checks).
constexpr const ExpansionChipRow& ChipRow(ExpansionChip chip) { return kExpansionChips[static_cast<size_t>(chip)]; }

// The rows of chip's voices, in the order of its Voice() numbers.
std::span<const ChipVoiceRow> ChipVoiceRows(ExpansionChip chip);

// A voice's amplitude at full scale against its reference, given the chip's
// level in dB (its row's level_db, or what a mixe chunk gives instead; the
// MMC5's PCM moves with its pulses' level).
double FullScaleGain(const ChipVoiceRow& voice, double chip_level_db);

}  // namespace chiptape
