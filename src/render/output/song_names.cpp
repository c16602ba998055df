// Tags from a song's facts.
#include "render/output/song_names.h"

#include <algorithm>

#include "render/output/audio_formats.h"

namespace chiptape {

std::string KnownText(const std::string& text) {
  // Empty text counts as blank too, since all_of holds for an empty range. Known text is returned
  // with its outer spaces intact.
  const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
  if (blank || text == "<?>" || text == "?") return "";
  return text;
}

SongTags TagsFor(const SongFacts& facts) {
  SongTags tags;
  const std::string game = KnownText(facts.game);
  tags.title = KnownText(facts.name);
  if (tags.title.empty()) {
    // With no name, game "Foo" and number 3 give "Foo song 3". The file's stem stands in for the
    // game only here; the album stays empty.
    tags.title = (game.empty() ? facts.file_stem : game) + " song " + std::to_string(facts.number);
  }
  tags.album = game;
  tags.artist = KnownText(facts.artist);
  tags.copyright = KnownText(facts.copyright);
  tags.track = facts.number;
  return tags;
}

SongFacts FactsOf(const PlayOrder& order, uint32_t position, const std::string& named_path) {
  const PlayEntry entry = order.At(position);
  const TuneInfo& info = order.tune(entry.tune).info;
  SongFacts facts;
  // A playlist's own game-wide tags come first.
  auto tag = [&](const char* key) {
    for (const auto& [name, value] : order.tags()) {
      // A blank or "?" value is passed over, so a later tag with the same key can still supply the
      // text.
      if (name == key && !KnownText(value).empty()) return value;
    }
    return std::string();
  };
  facts.game = !tag("TITLE").empty() ? tag("TITLE") : info.title;
  const std::string author = entry.song < info.songs.size() ? info.songs[entry.song].author : "";
  // The song's own author wins over the playlist's ARTIST, and that over the tune's artist, which
  // may still be a placeholder until TagsFor filters it.
  facts.artist = !KnownText(author).empty() ? author : !tag("ARTIST").empty() ? tag("ARTIST") : info.artist;
  facts.copyright = info.copyright;
  facts.name = entry.title;
  facts.number = position + 1;
  size_t slash = named_path.rfind('/');
  // The folder goes first, so that a dot in its name can't be taken for the start of an extension.
  facts.file_stem = SplitExtension(slash == std::string::npos ? named_path : named_path.substr(slash + 1)).first;
  return facts;
}

}  // namespace chiptape
