// Splitting playlist lines into their fields. Writers differ (raw commas in
// titles, $ track numbers, fraction syntax); each line that cannot be read
// costs only itself.
#include "tune/playlist_reader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "tune/text_decoding.h"
#include "tune/tune_info.h"

namespace chiptape {

namespace {

// Takes off spaces and tabs only. The result is a view into the caller's text, so that text must
// outlive it; blank input gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: bytes of UTF-8 text may be negative as char, and toupper is
  // undefined for those.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Upper(s.substr(0, prefix.size())) == Upper(prefix);
}

// Splits at LF, CR or CR LF, keeping empty lines so that a line's place in the result matches its
// number in the file. The views point into text.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Runs one step past the last character so that a last line with no line ending is still pushed.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Takes CR LF as one ending; without this every such line would be followed by an empty one
    // and the line numbers in warnings would double.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// The tag a comment line gives, if any: "# @TITLE value" or "# Game: value".
std::optional<std::pair<std::string, std::string>> Tag(std::string_view comment) {
  static constexpr const char* kKeys[] = {"TITLE", "ARTIST", "DATE", "COMPOSER", "SEQUENCER",
                                          "ENGINEER", "RIPPER", "TAGGER"};
  static constexpr std::pair<const char*, const char*> kOldKeys[] = {
      {"Game", "TITLE"}, {"Artist", "ARTIST"}, {"Composer", "COMPOSER"}, {"Engineer", "ENGINEER"},
      {"Ripping", "RIPPER"}, {"Tagging", "TAGGER"}, {"Copyright", "COPYRIGHT"}};
  std::string_view body = Trim(comment.substr(1));
  if (!body.empty() && body[0] == '@') {
    size_t space = body.find_first_of(" \t");
    // The count leaves out the '@': in "@TITLE value" the space is at 6, so 5 characters are
    // taken. With no space the count stays npos and the key runs to the end.
    std::string key = Upper(body.substr(1, space == std::string_view::npos ? space : space - 1));
    if (space == std::string_view::npos) return std::nullopt;
    for (const char* k : kKeys) {
      if (key == k) return std::make_pair(key, std::string(Trim(body.substr(space))));
    }
    return std::nullopt;
  }
  for (const auto& [old_key, key] : kOldKeys) {
    std::string_view prefix = old_key;
    // The colon must follow the key directly, so "Game over" or "Game : x" is no tag. "Game:"
    // alone gives a tag with an empty value.
    if (StartsWithNoCase(body, prefix) && body.size() > prefix.size() && body[prefix.size()] == ':') {
      return std::make_pair(std::string(key), std::string(Trim(body.substr(prefix.size() + 1))));
    }
  }
  return std::nullopt;
}

// Accepts digits of the base and nothing else: a sign, a space or an empty text gives none, which
// is how callers tell a missing or negative number. In base 16, "1F" becomes 1 x 16 + 15 = 31.
std::optional<uint32_t> Number(std::string_view text, int base) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
                    ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                    : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<uint32_t>(digit);
  }
  return value;
}

// Reads one field of a song line at a time.
class Fields {
 public:
  explicit Fields(std::string_view text) : text_(text) {}

  // at_ equal to the size is not done yet: after "a," one empty field is still to come. Once past
  // the end, Next keeps returning empty text, so a short line reads as having its last fields
  // empty.
  bool done() const { return at_ > text_.size(); }

  // Up to the next comma (or the end); leading spaces skipped.
  std::string_view Next() {
    if (done()) return "";
    size_t comma = text_.find(',', at_);
    if (comma == std::string_view::npos) comma = text_.size();
    std::string_view field = Trim(text_.substr(at_, comma - at_));
    at_ = comma + 1;
    return field;
  }

  // A title: a backslash makes the next character literal; a raw comma
  // stays in the title unless what follows it looks like the next field
  // (a digit, '-', another comma, or nothing). raw_comma tells it happened.
  std::string Title(bool& raw_comma) {
    std::string title;
    raw_comma = false;
    while (at_ < text_.size()) {
      char c = text_[at_];
      // Copies the escaped character without looking at it, so an escaped comma never reaches the
      // test below. A backslash at the very end has nothing to escape and is kept as it is.
      if (c == '\\' && at_ + 1 < text_.size()) {
        title += text_[at_ + 1];
        at_ += 2;
        continue;
      }
      if (c == ',') {
        // In "Hello, World,1:30" the first comma is followed by "World" and stays in the title;
        // the second is followed by a digit and ends it.
        std::string_view rest = Trim(text_.substr(at_ + 1));
        if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '-' || rest[0] == ',') break;
        raw_comma = true;
      }
      title += c;
      ++at_;
    }
    ++at_;  // past the comma that ends it, or past the end
    size_t first = title.find_first_not_of(" \t");
    return first == std::string::npos ? "" : title.substr(first);
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<int64_t> ParsePlaylistTime(const std::string& text) {
  std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  int64_t fraction_ms = 0;
  size_t dot = s.find('.');
  if (dot != std::string_view::npos) {
    std::string_view digits = s.substr(dot + 1);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    auto value = Number(digits, 10);
    if (!value) return std::nullopt;
    fraction_ms = *value;
    // Scales the fraction to milliseconds by its digit count: "5" becomes 500, "05" becomes 50 and
    // "450" stays.
    for (size_t i = digits.size(); i < 3; ++i) fraction_ms *= 10;
    s = s.substr(0, dot);
  }
  int64_t seconds = 0;
  int groups = 0;
  // Each group turns the sum so far into the next smaller unit: "1:23" gives 1 x 60 + 23 = 83
  // seconds. An empty group, as in "1:" or ":30", fails in Number. Groups are not held below 60,
  // so "90:00" is 5400 seconds.
  for (size_t start = 0;;) {
    size_t colon = s.find(':', start);
    std::string_view group = s.substr(start, colon == std::string_view::npos ? colon : colon - start);
    auto value = Number(group, 10);
    if (!value || ++groups > 3) return std::nullopt;
    seconds = seconds * 60 + *value;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  int64_t ms = seconds * 1000 + fraction_ms;
  if (ms > kLongestSongTimeMs) return std::nullopt;
  return ms;
}

HexTrackBase FindHexTrackBase(const std::vector<PlaylistLine>& lines, const std::vector<uint32_t>& song_counts) {
  bool any_hex = false, zero = false, at_count = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].whole_file || !lines[i].track_hex) continue;
    any_hex = true;
    zero = zero || lines[i].track == 0;
    // song_counts may be shorter than lines; a line past its end counts as unknown and gives no
    // clue.
    at_count = at_count || (i < song_counts.size() && song_counts[i] != 0 && lines[i].track == song_counts[i]);
  }
  // $00 is tested first, so it settles the matter even when another line's track equals its song
  // count. Without $00, a line with $0C in a file of 12 songs means counting from 1.
  if (zero || !any_hex) return HexTrackBase{0, false};
  if (at_count) return HexTrackBase{1, false};
  return HexTrackBase{0, true};
}

Playlist ReadPlaylist(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
  // The line and field views below all point into this string, so it must live until the loop
  // ends; what goes into the playlist is copied out of it.
  const std::string text = DecodeText(raw);
  Playlist playlist;
  bool pls = false;
  uint32_t number = 0;
  for (std::string_view line : Lines(text)) {
    // Counted before anything is skipped, so blank and comment lines keep the numbers in step with
    // the file.
    ++number;
    const std::string at = "line " + std::to_string(number);
    line = Trim(line);
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (auto tag = Tag(line)) playlist.tags.push_back(*tag);
      continue;
    }
    if (StartsWithNoCase(line, "[playlist]")) {
      pls = true;
      continue;
    }
    if (pls) {
      // "FileN=entry" holds a line; the other keys say nothing we use.
      size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;
      if (!StartsWithNoCase(line, "File")) continue;
      line = Trim(line.substr(equals + 1));
    }
    PlaylistLine entry;
    entry.line = number;
    size_t type_at = line.find("::");
    std::string_view path = type_at == std::string_view::npos ? line : Trim(line.substr(0, type_at));
    entry.path = std::string(path);
    // Changes only the copied path; the title's backslashes are escapes and must reach Title
    // untouched.
    std::replace(entry.path.begin(), entry.path.end(), '\\', '/');
    if (type_at == std::string_view::npos) {
      entry.whole_file = true;
      playlist.lines.push_back(entry);
      continue;
    }
    // From here the fields are read strictly in the order they are written, since each call moves
    // on to the next: type, track, title, time, loop, fade, loop count.
    Fields fields(line.substr(type_at + 2));
    std::string_view type = fields.Next();
    if (Upper(type) != "NSF") {
      playlist.warnings.push_back(at + " is for another kind of file (::" + std::string(type) + "); skipped");
      continue;
    }
    std::string_view track = fields.Next();
    bool hex = !track.empty() && track[0] == '$';
    auto value = Number(hex ? track.substr(1) : track, hex ? 16 : 10);
    if (!value) {
      playlist.warnings.push_back(at + " names track '" + std::string(track) + "', which is not a number; skipped");
      continue;
    }
    // Zero is refused only in decimal. A $00 is kept because FindHexTrackBase needs it to tell
    // where the count starts.
    if (!hex && *value == 0) {
      playlist.warnings.push_back(at + " names track 0, but tracks count from 1; skipped");
      continue;
    }
    entry.track = *value;
    entry.track_hex = hex;
    bool raw_comma = false;
    entry.title = fields.Title(raw_comma);
    if (raw_comma) {
      playlist.warnings.push_back(at + " has a comma in its title without a backslash; it is kept in the title");
    }
    // A field that cannot be read is taken as not given.
    auto time_field = [&](const char* what, std::string_view field) -> std::optional<int64_t> {
      if (field.empty()) return std::nullopt;
      auto ms = ParsePlaylistTime(std::string(field));
      if (!ms) {
        playlist.warnings.push_back(at + " has a " + what + " '" + std::string(field) +
                                    "' that cannot be read; it is taken as not given");
      }
      return ms;
    };
    auto time = time_field("time", fields.Next());
    std::string_view loop_text = fields.Next();
    std::optional<int64_t> loop;
    // The loop field has three forms: "-" alone, a start point with a trailing '-', or a plain
    // length. "0" is left as no loop.
    if (loop_text == "-") {
      loop = time;  // the whole song loops
    } else if (!loop_text.empty() && loop_text.back() == '-') {
      auto start = time_field("loop start", Trim(loop_text.substr(0, loop_text.size() - 1)));
      // Turns a start point into a length: time 1:00 with "0:10-" loops 50 seconds. Without a
      // time, or with a start after it, there is no loop.
      if (start && time && *start <= *time) loop = *time - *start;
    } else if (loop_text != "0") {
      loop = time_field("loop", loop_text);
    }
    entry.fade_ms = time_field("fade", fields.Next());
    std::string_view count_text = fields.Next();
    auto loop_count = Number(count_text, 10);
    if (!count_text.empty() && !loop_count) {
      playlist.warnings.push_back(at + " has a loop count '" + std::string(count_text) +
                                  "' that cannot be read; it is taken as not given");
    }
    if (time) {
      int64_t length = *time;
      // The time already holds one pass of the loop, so only the further ones are added: 60000 ms
      // with a 50000 ms loop played 3 times gives 160000. A count of 0 or 1 adds nothing.
      if (loop && loop_count && *loop_count > 1) length += *loop * (*loop_count - 1);
      // ParsePlaylistTime limits each time by itself, but the added loops can pass that limit, so
      // the sum is capped here.
      entry.length_ms = std::min(length, kLongestSongTimeMs);
    }
    playlist.lines.push_back(std::move(entry));
  }
  return playlist;
}

}  // namespace chiptape
