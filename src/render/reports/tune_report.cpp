// Describes a tune for people: the header fields the player reads and those
// it only shows, every song's name and length, and what the file's own
// playlist asks.
#include "render/reports/tune_report.h"

#include <cctype>
#include <cstdio>

#include "chips/chip_table.h"
#include "common/shown_text.h"
#include "nsf/nsf_text.h"
#include "playback/play_rate.h"
#include "tune/region_rate.h"

namespace chiptape {

namespace {

// Builds the text report by appending lines to a Report. AddTune writes everything about one tune,
// and both public reports go through it: FormatTuneInfo for a single tune, FormatPlayOrderInfo for
// a play order. A playlist gets its tags and entries first, then each of its tunes after a blank
// line, while any other file is reported as the order's first tune. Songs are counted from 0 in
// the data and from 1 in the report, so each place that prints a song number adds one.
std::string Hex16(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value);
  return text;
}

// Collects the report in order: Line for labelled values, Raw for text that brings its own layout
// and line breaks.
class Report {
 public:
  void Line(const std::string& field, const std::string& value) {
    char label[48];
    // Pads the label, colon included, to 17 columns so the values line up: "title:" gets eleven
    // spaces after it.
    std::snprintf(label, sizeof label, "%-17s", (field + ":").c_str());
    out_ += label + value + "\n";
  }
  void Raw(const std::string& text) { out_ += text; }
  std::string Text() const { return out_; }

 private:
  std::string out_;
};

std::string RegionNames(uint8_t regions) {
  std::string names;
  const struct {
    uint8_t bit;
    const char* name;
  } kNames[] = {{kRegionNtsc, "NTSC"}, {kRegionPal, "PAL"}, {kRegionDendy, "famiclone (50 Hz)"}};
  for (const auto& n : kNames) {
    if ((regions & n.bit) == 0) continue;
    // Joins the names of the set bits in table order: NTSC and PAL together give "NTSC and PAL". A
    // mask without a known bit gives an empty string.
    names += (names.empty() ? "" : " and ") + std::string(n.name);
  }
  return names;
}

std::string FormatName(const TuneInfo& info) {
  if (info.format == TuneFormat::kNsfe) return "NSFe";
  return "NSF version " + std::to_string(info.version) + (info.version == 2 ? " (NSF2)" : "");
}

// The raw byte is shown in any case, so bits without a name here can still be read from the hex.
std::string Flags(uint8_t flags) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "$%02X", flags);
  std::string out = hex;
  std::string named;
  if (flags & kNsf2Irq) named += ", IRQs";
  if (flags & kNsf2NonReturningInit) named += ", non-returning init";
  if (flags & kNsf2NoPlay) named += ", no play calls";
  if (flags & kNsf2MandatoryMetadata) named += ", metadata needed for playback";
  // Each name was added with ", " in front, so dropping two characters leaves a clean list: ",
  // IRQs, no play calls" becomes "IRQs, no play calls".
  return named.empty() ? out : out + " (" + named.substr(2) + ")";
}

// A missing time reads "unknown", while a stored zero reads "0:00".
std::string Duration(const std::optional<int64_t>& ms) { return ms ? FormatDuration(*ms) : "unknown"; }

// name, length, fade, author and the sound-effect mark, comma-separated.
std::string SongLine(const std::string& name, const SongInfo& song) {
  // The quotes tell a song that really is called (no name) from one without a name.
  std::string line = name.empty() ? std::string("(no name)") : '"' + ControlBytesMarked(name) + '"';
  line.append(", length ").append(Duration(song.length_ms));
  line.append(", fade ").append(Duration(song.fade_ms));
  if (!song.author.empty()) line.append(", by ").append(ControlBytesMarked(song.author));
  if (song.sound_effect) line.append(", sound effect");
  return line;
}

// Adds one tune's full report to r. calls_per_second only fills the "played" part of the play
// speed line; the period beside it comes from the tune, so the two need not agree.
void AddTune(Report& r, const std::string& file_name, const TuneInfo& info,
             double calls_per_second = kDefaultCallsPerSecond) {
  r.Line("file", ControlBytesMarked(file_name));
  r.Line("format", FormatName(info));
  r.Line("title", ControlBytesMarked(info.title));
  r.Line("artist", ControlBytesMarked(info.artist));
  r.Line("copyright", ControlBytesMarked(info.copyright));
  if (!info.ripper.empty()) r.Line("ripper", ControlBytesMarked(info.ripper));
  r.Line("songs", std::to_string(info.song_count));
  r.Line("starting song", std::to_string(info.starting_song + 1));
  r.Line("load address", Hex16(info.load_address));
  r.Line("init address", Hex16(info.init_address));
  r.Line("play address", Hex16(info.play_address));
  r.Line("banked", info.Banked() ? "yes" : "no");
  std::string bank_bytes;
  // The bank bytes are listed even when the tune is not banked, as two hex digits each with a
  // space between them.
  for (uint8_t b : info.banks) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X", b);
    if (!bank_bytes.empty()) bank_bytes += ' ';
    bank_bytes += byte;
  }
  r.Line("bank-init bytes", bank_bytes);
  r.Line("program data", std::to_string(info.program_size) + " bytes");
  r.Line("video", RegionNames(info.regions));
  // The preferred region is an index while RegionNames takes a mask, so index 1 is passed as mask
  // 2.
  if (info.preferred_region) r.Line("preferred region", RegionNames(static_cast<uint8_t>(1 << *info.preferred_region)));
  // The PAL period is shown for a preferred region other than index 0, or when the tune does not
  // name NTSC. A tune for both regions without a preference shows the NTSC period.
  bool pal = (info.preferred_region && *info.preferred_region != 0) || (info.regions & kRegionNtsc) == 0;
  // An NSFe gives its periods only in a RATE chunk; they are shown all the same.
  const char* where = info.format == TuneFormat::kNsfe ? " us" : " us in the header";
  r.Line("play speed", std::to_string(pal ? info.pal_period : info.ntsc_period) + where +
                           "; played " + FormatCallsPerSecond(calls_per_second) + " times a second");
  if (info.dendy_period) r.Line("famiclone speed", std::to_string(*info.dendy_period) + " us");
  std::string expansion = ExpansionSoundNames(info.expansion);
  r.Line("expansion sound", expansion.empty() ? "none" : expansion);
  // The voices each chip brings under the console rules.
  std::string voices;
  for (const ExpansionChipRow& chip : kExpansionChips) {
    // The shift binds tighter than the &, so this tests one bit: with header_bit 3, an expansion
    // of $08 gives 1.
    if ((info.expansion >> chip.header_bit & 1) == 0) continue;
    voices += (voices.empty() ? "" : ", ") + std::string(chip.name) + " " + std::to_string(chip.voices);
  }
  if (!voices.empty()) r.Line("expansion voices", voices + " (played with --sound console)");
  if (info.vrc7_variant) r.Line("VRC7 device", *info.vrc7_variant == 0 ? "VRC7" : "full FM chip");
  if (info.nsf2_flags) r.Line("NSF2 flags", Flags(*info.nsf2_flags));
  for (const MixLevel& m : info.mix) {
    r.Line("mix level", "device " + std::to_string(m.device) + ": " + std::to_string(m.millibels) + " mB");
  }
  for (size_t s = 0; s < info.songs.size(); ++s) r.Line("song " + std::to_string(s + 1), SongLine(info.songs[s].name, info.songs[s]));
  if (!info.playlist.empty()) {
    std::string order;
    // The stored numbers 0, 2 print as "1, 3". The sum is an int, so 255 becomes 256 and does not
    // wrap.
    for (uint8_t song : info.playlist) order += (order.empty() ? "" : ", ") + std::to_string(song + 1);
    r.Line("playlist", order);
  }
  if (!info.text.empty()) {
    r.Raw("text:\n");
    size_t start = 0;
    // The <= lets a text that ends in a line break show its last, empty line: "a\n" gives "a" and
    // then "". Taking substr at the very end is allowed and yields an empty string.
    while (start <= info.text.size()) {
      size_t end = info.text.find('\n', start);
      // Must come before start is moved on: npos + 1 would wrap to 0 and the loop would start over
      // for good.
      if (end == std::string::npos) end = info.text.size();
      std::string line = info.text.substr(start, end - start);
      // Takes off the carriage return of a CRLF line end before the control bytes are marked, so
      // it does not show up in the report.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      r.Raw("  " + ControlBytesMarked(line) + "\n");
      start = end + 1;
    }
  }
}

}  // namespace

// Splits whole seconds and adds the rest only when there is one: 90500 gives "1:30.500" and
// 3725000 gives "1:02:05". Minutes are padded to two digits only behind an hour.
std::string FormatDuration(int64_t ms) {
  int64_t seconds = ms / 1000;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  // Copied out first, because the same buffer is used again for the milliseconds.
  std::string out = text;
  if (ms % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(ms % 1000));
    out += text;
  }
  return out;
}

std::string FormatTuneInfo(const std::string& file_name, const TuneInfo& info) {
  Report r;
  AddTune(r, file_name, info);
  return r.Text();
}

std::string FormatPlayOrderInfo(const std::string& file_name, const PlayOrder& order,
                                const std::vector<std::string>& warnings, bool own_rate) {
  Report r;
  // Takes a tune's index, not an entry's position. Without own_rate each tune gets the default
  // rate, whatever period it names.
  auto rate = [&](uint32_t t) { return own_rate ? CallsPerSecond(OwnPlayPeriod(order.tune(t))) : kDefaultCallsPerSecond; };
  if (IsPlaylistPath(file_name)) {
    r.Line("file", ControlBytesMarked(file_name));
    r.Line("format", "playlist");
    for (const auto& [key, value] : order.tags()) {
      std::string field = key;
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which bytes above 127 can be in a plain char.
      for (char& c : field) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      r.Line(field, ControlBytesMarked(value));
    }
    r.Line("entries", std::to_string(order.size()));
    // Entries and tunes are numbered separately: p is a position in the play order, and e.tune
    // says which tune it plays.
    for (uint32_t p = 0; p < order.size(); ++p) {
      PlayEntry e = order.At(p);
      // Puts the entry's own title and times into a SongInfo so that SongLine words it like a
      // tune's song.
      SongInfo song{e.title, "", e.length_ms, e.fade_ms, e.sound_effect};
      r.Line("entry " + std::to_string(p + 1), ControlBytesMarked(order.tune(e.tune).path) + " song " +
                                                   std::to_string(e.song + 1) + ": " +
                                                   SongLine(e.title, song));
    }
    for (uint32_t t = 0; t < order.tune_count(); ++t) {
      r.Raw("\n");
      AddTune(r, order.tune(t).path, order.tune(t).info, rate(t));
    }
  } else {
    // A file that is not a playlist is reported from tune 0, so the order must hold at least one
    // tune.
    AddTune(r, file_name, order.tune(0).info, rate(0));
  }
  if (!warnings.empty()) {
    r.Raw("warnings:\n");
    for (const std::string& w : warnings) r.Raw("  " + ControlBytesMarked(w) + "\n");
  }
  return r.Text();
}

}  // namespace chiptape
