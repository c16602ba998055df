// The --info --json report: the same facts as the text report, as one JSON
// object. Every string from a file is UTF-8 already (the tune reader
// decodes them); file names from the command line may not be, and are
// written with a replacement character where they are not.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "render/reports/tune_report.h"
#include "chips/chip_table.h"
#include "nsf/nsf_text.h"
#include "render/reports/dpcm_report.h"

namespace chiptape {

namespace {

using nlohmann::json;

// Builds the report as a tree of JSON values and writes it out in one go at the end. TuneObject
// describes one tune; FormatPlayOrderJson uses it as the whole report for a single file, or once
// per tune in the "tunes" array of a playlist. When the caller has findings, AddFindings adds the
// measured lengths and DPCM samples to the same top-level object. Optional values that are absent
// mostly become null, so a script can look for the same keys in different tunes. The library sorts
// an object's keys, so the order of the assignments does not show in the output.
json Optional(const std::optional<int64_t>& value) { return value ? json(*value) : json(nullptr); }

json Regions(uint8_t regions) {
  // Made an array at once, so that a mask without a known bit gives [] and not null.
  json names = json::array();
  if (regions & kRegionNtsc) names.push_back("NTSC");
  if (regions & kRegionPal) names.push_back("PAL");
  if (regions & kRegionDendy) names.push_back("famiclone");
  return names;
}

// Strings go in as they are, without the marking the text report does, since writing the JSON
// escapes control characters. Addresses and periods stay plain numbers.
json TuneObject(const std::string& file_name, const TuneInfo& info) {
  json tune;
  tune["file"] = file_name;
  tune["format"] = info.format == TuneFormat::kNsfe ? "NSFe" : "NSF";
  // The version key exists for an NSF only; an NSFe's object goes without it.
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
  // Turns the region index into a one-bit mask, which gives an array of one name, and takes that
  // name out, so the value is a string and not a list.
  tune["preferred_region"] = info.preferred_region ? Regions(static_cast<uint8_t>(1 << *info.preferred_region))[0]
                                                   : json(nullptr);
  tune["ntsc_period_us"] = info.ntsc_period;
  tune["pal_period_us"] = info.pal_period;
  tune["famiclone_period_us"] = info.dendy_period ? json(*info.dendy_period) : json(nullptr);
  json chips = json::array();
  for (int bit = 0; bit < 8; ++bit) {
    // Asks for the names one bit at a time to get one array element per chip: an expansion of $05
    // is looked up as $01 and $04, not as one joined text.
    if (info.expansion & (1 << bit)) chips.push_back(ExpansionSoundNames(static_cast<uint8_t>(1 << bit)));
  }
  tune["expansion_sound"] = chips;
  // Starts as an object so that a tune without expansion chips gives {} and not null.
  json voices = json::object();
  for (const ExpansionChipRow& chip : kExpansionChips) {
    if ((info.expansion >> chip.header_bit & 1) != 0) voices[std::string(chip.name)] = chip.voices;
  }
  tune["expansion_voices"] = voices;
  tune["nsf2_flags"] = info.nsf2_flags ? json(*info.nsf2_flags) : json(nullptr);
  tune["vrc7_variant"] = info.vrc7_variant ? json(*info.vrc7_variant) : json(nullptr);
  json mix = json::array();
  // A braced list of pairs that each begin with a string becomes an object, so every level is one
  // {"device", "millibels"} object.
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
  // Numbers count from 1, as in "songs", so an entry here can be matched with a song's "number".
  for (uint8_t song : info.playlist) playlist.push_back(song + 1);
  tune["playlist"] = playlist;
  tune["text"] = info.text;
  return tune;
}

uint64_t Milliseconds(uint64_t frames) { return (frames * 1000 + kOutputRate / 2) / kOutputRate; }

json LengthObject(const SongFindings& f) {
  const SongLength& l = f.length;
  // DescribeLength's line without its indent and line break.
  const std::string& text = f.description;
  // A text of nothing but spaces gives npos, and substr would throw on that; min turns it into the
  // text's end.
  const size_t first = std::min(text.find_first_not_of(' '), text.size());
  // For "  a b\n" first is 2 and the last character kept is at 4, so 4 + 1 - 2 = 3 characters
  // remain: "a b". If nothing but line breaks is found, npos + 1 wraps to 0 and the result is
  // empty.
  const std::string line = text.substr(first, text.find_last_not_of('\n') + 1 - first);
  json length = {{"song", f.number},
                 {"frames", l.frames},
                 {"ms", Milliseconds(l.frames)},
                 {"shown", FormatFrames(l.frames)},
                 {"fade_frames", l.fade_frames},
                 {"fade_ms", Milliseconds(l.fade_frames)},
                 {"source", LengthSourceName(l.source)},
                 {"description", line}};
  length["rule"] = l.found ? json(LengthRuleName(l.found->rule)) : json(nullptr);
  // The call counts are given only for a result that has a loop; otherwise both are null, so an
  // intro_calls of 0 means a loop that starts at once.
  const bool loop = l.found && l.found->loop_calls != 0 && l.found->rule != LengthRule::kSilence;
  length["intro_calls"] = loop ? json(l.found->intro_calls) : json(nullptr);
  length["loop_calls"] = loop ? json(l.found->loop_calls) : json(nullptr);
  // alike and same belong to the near-loop rule, and under any other rule they are null.
  const bool near = l.found && l.found->rule == LengthRule::kNearLoop;
  length["alike"] = near ? json(l.found->alike) : json(nullptr);
  length["same"] = near ? json(l.found->same) : json(nullptr);
  length["stuck_frame"] = l.stuck_frame ? json(*l.stuck_frame) : json(nullptr);
  return length;
}

void AddFindings(json& report, const std::vector<SongFindings>& findings) {
  json lengths = json::array();
  json dpcm = json::array();
  // Tells "no song was surveyed" (null) from "surveyed, but no samples played" (a song with an
  // empty list).
  bool listed = false;
  for (const SongFindings& f : findings) {
    lengths.push_back(LengthObject(f));
    // The length is already stored by now, so a song without a survey is missing from dpcm_samples
    // but not from lengths.
    if (!f.dpcm) continue;
    listed = true;
    json samples = json::array();
    for (const DpcmSampleUse& use : f.dpcm->samples.uses) {
      // A bank below zero stands for none and is written as null.
      samples.push_back({{"address", use.address},
                         {"length", use.length},
                         {"bank", use.bank >= 0 ? json(use.bank) : json(nullptr)},
                         {"rates", RatesOf(use)},
                         {"starts", use.starts},
                         {"block", DpcmBlockLine(use, f.dpcm->banked)}});
    }
    dpcm.push_back({{"song", f.number}, {"samples", samples}});
  }
  report["lengths"] = lengths;
  report["dpcm_samples"] = listed ? dpcm : json(nullptr);
}

}  // namespace

std::string FormatPlayOrderJson(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings,
                                const std::vector<SongFindings>* findings) {
  json report;
  if (IsPlaylistPath(file_name)) {
    report["file"] = file_name;
    report["format"] = "playlist";
    json tags = json::object();
    // Keys keep the spelling order.tags() gives them, unlike in the text report, which lowers
    // their case.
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
    // Replaces the whole value, so the tune's fields sit at the top level; warnings and findings
    // must be added after this.
    report = TuneObject(file_name, order.tune(0).info);
  }
  report["warnings"] = warnings;
  // Without findings the two keys are left out altogether, which differs from a dpcm_samples of
  // null.
  if (findings != nullptr) AddFindings(report, *findings);
  return report.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace chiptape
