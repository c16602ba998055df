// What a song is called: the tags written into its file, from what the tune
// says about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/play_order.h"
#include "render/output/encoded_output.h"

namespace chiptape {

struct SongFacts {
  std::string game;       // the tune's title; empty: unknown
  std::string artist;     // the song's author, else the tune's; empty: unknown
  std::string copyright;
  std::string name;       // the song's own name; empty: none
  uint32_t number = 0;    // from 1, as --track counts
  std::string file_stem;  // the tune file's name without its folder and extension
};

// "<?>", "?" and blank stand for no text at all in rips.
std::string KnownText(const std::string& text);

// Title (the song's name, else "GAME song N"), album, artist, copyright and
// track number.
SongTags TagsFor(const SongFacts& facts);

// The facts about the entry at position of order (zero-based), named_path
// being the file the user named (a tune or a playlist).
SongFacts FactsOf(const PlayOrder& order, uint32_t position, const std::string& named_path);

}  // namespace chiptape
