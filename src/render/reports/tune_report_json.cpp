// The --info --json report: the same facts as the text report, as one JSON
// object. Every string from a file is UTF-8 already (the tune reader
// decodes them); file names from the command line may not be, and are
// written with a replacement character where they are not.
#include <nlohmann/json.hpp>

#include "render/reports/tune_report.h"
#include "chips/chip_table.h"
#include "nsf/nsf_text.h"

namespace chiptape {

namespace {

using nlohmann::json;

json Optional(const std::optional<int64_t>& value) { return value ? json(*value) : json(nullptr); }

json Regions(uint8_t regions) {
  json names = json::array();
  if (regions & kRegionNtsc) names.push_back("NTSC");
  if (regions & kRegionPal) names.push_back("PAL");
  if (regions & kRegionDendy) names.push_back("famiclone");
  return names;
}

json TuneObject(const std::string& file_name, const TuneInfo& info) {
  json tune;
  tune["file"] = file_name;
  tune["format"] = info.format == TuneFormat::kNsfe ? "NSFe" : "NSF";
  if (info.format == TuneFormat::kNsf) tune["version"] = info.version;
  tune["title"] = info.title;
  tune["artist"] = info.artist;
  tune["copyright"] = info.copyright;
  tune["ripper"] = info.ripper;
  tune["song_count"] = info.song_count;
  tune["starting_song"] = info.starting_song + 1;
  tune["load_address"] = info.load_address;
  tune["init_address"] = info.init_address;
  tune["play_address"] = info.play_address;
  tune["banked"] = info.Banked();
  tune["bank_init"] = std::vector<int>(std::begin(info.banks), std::end(info.banks));
  tune["program_size"] = info.program_size;
  tune["regions"] = Regions(info.regions);
  tune["preferred_region"] = info.preferred_region ? Regions(static_cast<uint8_t>(1 << *info.preferred_region))[0]
                                                   : json(nullptr);
  tune["ntsc_period_us"] = info.ntsc_period;
  tune["pal_period_us"] = info.pal_period;
  tune["famiclone_period_us"] = info.dendy_period ? json(*info.dendy_period) : json(nullptr);
  json chips = json::array();
  for (int bit = 0; bit < 8; ++bit) {
    if (info.expansion & (1 << bit)) chips.push_back(ExpansionSoundNames(static_cast<uint8_t>(1 << bit)));
  }
  tune["expansion_sound"] = chips;
  json voices = json::object();
  for (const ExpansionChipRow& chip : kExpansionChips) {
    if ((info.expansion >> chip.header_bit & 1) != 0) voices[std::string(chip.name)] = chip.voices;
  }
  tune["expansion_voices"] = voices;
  tune["nsf2_flags"] = info.nsf2_flags ? json(*info.nsf2_flags) : json(nullptr);
  tune["vrc7_variant"] = info.vrc7_variant ? json(*info.vrc7_variant) : json(nullptr);
  json mix = json::array();
  for (const MixLevel& m : info.mix) mix.push_back({{"device", m.device}, {"millibels", m.millibels}});
  tune["mix"] = mix;
  json songs = json::array();
  for (size_t s = 0; s < info.songs.size(); ++s) {
    const SongInfo& song = info.songs[s];
    songs.push_back({{"number", s + 1},
                     {"name", song.name},
                     {"author", song.author},
                     {"length_ms", Optional(song.length_ms)},
                     {"fade_ms", Optional(song.fade_ms)},
                     {"sound_effect", song.sound_effect}});
  }
  tune["songs"] = songs;
  json playlist = json::array();
  for (uint8_t song : info.playlist) playlist.push_back(song + 1);
  tune["playlist"] = playlist;
  tune["text"] = info.text;
  return tune;
}

}  // namespace

std::string FormatPlayOrderJson(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings) {
  json report;
  if (IsPlaylistPath(file_name)) {
    report["file"] = file_name;
    report["format"] = "playlist";
    json tags = json::object();
    for (const auto& [key, value] : order.tags()) tags[key] = value;
    report["tags"] = tags;
    json entries = json::array();
    for (uint32_t p = 0; p < order.size(); ++p) {
      PlayEntry e = order.At(p);
      entries.push_back({{"number", p + 1},
                         {"file", order.tune(e.tune).path},
                         {"song", e.song + 1},
                         {"title", e.title},
                         {"length_ms", Optional(e.length_ms)},
                         {"fade_ms", Optional(e.fade_ms)},
                         {"sound_effect", e.sound_effect}});
    }
    report["entries"] = entries;
    json tunes = json::array();
    for (uint32_t t = 0; t < order.tune_count(); ++t) tunes.push_back(TuneObject(order.tune(t).path, order.tune(t).info));
    report["tunes"] = tunes;
  } else {
    report = TuneObject(file_name, order.tune(0).info);
  }
  report["warnings"] = warnings;
  return report.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace chiptape
