// The extended M3U playlists that NSF collections ship with, from bytes in
// memory: one song per line ("file::NSF,track,title,time,loop,fade,loopcount"),
// plain lines naming a whole file, and the game's tags in comments. Which
// files exist and how many songs they hold is for the caller to find out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chiptape {

struct PlaylistLine {
  uint32_t line = 0;        // counted from 1 in the file
  std::string path;         // as written, with '\' read as '/'
  bool whole_file = false;  // a plain line: every song of the file, in order
  uint32_t track = 0;       // the number as written
  bool track_hex = false;   // written as $hex (counted from 0 or 1: see HexTrackBase)
  std::string title;        // unescaped; empty: none
  // The song's own length: time, plus the loop played loop count - 1 more
  // times when both are given; none: not given.
  std::optional<int64_t> length_ms;
  std::optional<int64_t> fade_ms;
};

struct Playlist {
  std::vector<PlaylistLine> lines;
  // The game's values from "# @KEY value" comments (and the older
  // "# Key: value"), keys upper-case (TITLE, ARTIST, ...), in file order.
  std::vector<std::pair<std::string, std::string>> tags;
  // One line each, phrased to follow the playlist's name ("list.m3u line 3
  // names track 0; ...").
  std::vector<std::string> warnings;
};

// Reads the whole file: UTF-8 (a byte-order mark dropped), else code page
// 932, else 1252; lines end in LF, CR LF or CR. Lines that cannot be read
// are left out with a warning; a PLS-style wrapping ("[playlist]",
// "File1=...") is taken off.
Playlist ReadPlaylist(const uint8_t* data, size_t size);

// How the $ track numbers of a playlist count: from 0, unless none is $00
// and one equals the song count of the file its line names (song_counts[i]
// for lines[i], 0 when unknown), which only counting from 1 allows.
// ambiguous is set when the lines give no clue either way.
struct HexTrackBase {
  uint32_t first = 0;
  bool ambiguous = false;
};
HexTrackBase FindHexTrackBase(const std::vector<PlaylistLine>& lines, const std::vector<uint32_t>& song_counts);

// "1:23.450" and the like (s, m:ss or h:mm:ss, up to three digits of a
// fraction) to milliseconds; none when malformed, negative or longer than
// kLongestSongTimeMs.
std::optional<int64_t> ParsePlaylistTime(const std::string& text);

}  // namespace chiptape
