// Tags from a song's facts.
#include "render/song_names.h"

#include <algorithm>

#include "nsf/nsf_image.h"
#include "render/output_names.h"

// Turns a song's facts into its tags, with text that is blank or a question-mark placeholder
// counted as absent. FactsFromHeader cuts the facts out of the raw NSF bytes as they stand;
// TagsFor then passes each text through KnownText, so placeholders survive in the facts and drop
// out only in the tags.
std::string KnownText(const std::string& text) {
  const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
  if (blank || text == "<?>" || text == "?") return "";
  return text;
}

SongTags TagsFor(const SongFacts& facts) {
  SongTags tags;
  const std::string game = KnownText(facts.game);
  tags.title = KnownText(facts.name);
  if (tags.title.empty()) {
    // An unnamed song 3 of game "Foo" becomes "Foo song 3"; the file's stem stands in when the
    // game is unknown too.
    tags.title = (game.empty() ? facts.file_stem : game) + " song " + std::to_string(facts.number);
  }
  tags.album = game;
  tags.artist = KnownText(facts.artist);
  tags.copyright = KnownText(facts.copyright);
  tags.track = facts.number;
  return tags;
}

SongFacts FactsFromHeader(const std::vector<uint8_t>& nsf, uint32_t song, const std::string& nsf_path) {
  auto field = [&](int offset) {
    std::string text;
    // A text that fills its field has no closing zero, and a short image ends it early.
    for (int i = 0; i < kNsfTextSize && offset + i < static_cast<int>(nsf.size()); ++i) {
      const char c = static_cast<char>(nsf[offset + i]);
      if (c == '\0') break;
      text += c;
    }
    return text;
  };
  SongFacts facts;
  facts.game = field(kNsfTitle);
  facts.artist = field(kNsfArtist);
  facts.copyright = field(kNsfCopyright);
  facts.number = song;
  size_t slash = nsf_path.rfind('/');
  facts.file_stem = SplitExtension(slash == std::string::npos ? nsf_path : nsf_path.substr(slash + 1)).first;
  return facts;
}
