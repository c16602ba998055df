// File names for renders: patterns, the defaults, the song number as "-NN"
// and the stem after it, and clashes resolved in the order of the songs.
#include "render/output/output_names.h"

#include <cstdio>
#include <set>

namespace chiptape {

namespace {

// Two digits are a minimum, not a limit: 7 gives "07", 123 gives "123".
std::string TwoDigits(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u", n);
  return text;
}

std::string AudioExtension(const OutputNaming& o) { return ExtensionOf(o.format.value_or(AudioFormat::kWav)); }

}  // namespace

AudioFormat OutputFormat(const OutputNaming& o, const std::string& path) {
  if (o.format) return *o.format;
  return AudioFormatOfPath(path).value_or(AudioFormat::kWav);
}

std::string SafeName(const std::string& text) {
  std::string safe;
  for (char c : text) {
    switch (c) {
      case '/': case '\0': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        safe += '_';
        break;
      default:
        safe += c;
    }
  }
  return safe;
}

std::string ExpandPattern(const std::string& pattern, const SongFacts& song) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A '%' at the very end has no key after it and is kept as an ordinary character.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char key = pattern[++i];
    std::string value;
    switch (key) {
      case 'n': value = TwoDigits(song.number); break;
      case 't': value = KnownText(song.name).empty() ? "song " + std::to_string(song.number) : song.name; break;
      case 'a': value = KnownText(song.artist); break;
      case 'g': value = KnownText(song.game).empty() ? song.file_stem : song.game; break;
      case '%': out += '%'; continue;
      // An unknown key stays as typed, so "%x" comes out as "%x".
      default: out += '%'; out += key; continue;
    }
    // Only the values go through SafeName, so a '/' in the pattern itself still separates folders,
    // while one inside a title becomes '_'.
    out += SafeName(value);
  }
  return out;
}

namespace {

using Splitter = std::pair<std::string, std::string> (*)(const std::string&);

// The rules of SongOutputPaths with split as the one that finds a name's
// extension.
std::vector<std::string> PathsSplitBy(const OutputNaming& o, const std::vector<SongFacts>& songs, Splitter split) {
  bool named = false;
  // One named song is enough to put the whole set on the titled pattern; the unnamed ones then get
  // "song N" from %t.
  for (const SongFacts& s : songs) named = named || !KnownText(s.name).empty();
  std::string pattern = o.output;
  if (o.output.empty()) {
    pattern = (named ? "%g - %n %t" : "") + AudioExtension(o);
  } else if (o.output.find('%') == std::string::npos) {
    // An empty pattern marks a plain name, which is split below instead of expanded. "-" lands
    // here too, but the loop tests for it first.
    pattern.clear();
  }
  std::vector<std::string> paths;
  std::set<std::string> taken;
  for (const SongFacts& s : songs) {
    std::string path;
    if (o.output == "-") {
      path = "-";
    } else if (o.output.empty() && !named) {
      path = SafeName(s.file_stem) + "-" + TwoDigits(s.number) + AudioExtension(o);
    } else if (pattern.empty()) {
      auto [base, extension] = split(o.output);
      // Under all, "out.wav" gives "out-03.wav" for song 3. Without it every song gets the same
      // name here, and the clash loop below tells them apart.
      path = o.all ? base + "-" + TwoDigits(s.number) + extension : o.output;
    } else {
      path = ExpandPattern(pattern, s);
    }
    // Standard output may be repeated for several songs, so it is neither numbered nor recorded as
    // taken.
    if (path != "-") {
      auto [base, extension] = split(path);
      // Each try is built from the unnumbered base, so suffixes don't pile up: a third "a.wav"
      // finds "a (2).wav" taken and becomes "a (3).wav". The final name is recorded, so a later
      // song whose own title yields "a (2)" is moved on as well.
      for (int n = 2; taken.count(path) != 0; ++n) path = base + " (" + std::to_string(n) + ")" + extension;
      taken.insert(path);
    }
    paths.push_back(path);
  }
  return paths;
}

}  // namespace

std::vector<std::string> SongOutputPaths(const OutputNaming& o, const std::vector<SongFacts>& songs) {
  return PathsSplitBy(o, songs, SplitAudioExtension);
}

std::vector<std::string> SongSidePaths(const std::string& given, bool all, const std::vector<SongFacts>& songs) {
  OutputNaming naming;
  naming.output = given;
  naming.all = all;
  // The format stays unset, which doesn't matter while given is not empty: the extension is then
  // the one typed in given.
  return PathsSplitBy(naming, songs, SplitExtension);
}

std::string StemPath(const std::string& song_path, const char* stem) {
  auto [base, extension] = SplitAudioExtension(song_path);
  return base + stem + extension;
}

std::string TracePath(const OutputNaming& o, uint32_t song) {
  // Without all the name is returned unchanged whatever the song, so several songs would share it.
  if (!o.all) return o.trace_path;
  auto [base, extension] = SplitExtension(o.trace_path);
  return base + "-" + TwoDigits(song) + extension;
}

}  // namespace chiptape
