// The ID3v2.4 tag in front of an MP3: libsndfile's encoder writes only an
// ID3v1 tag at the end, which has no copyright and cuts every text at 30
// bytes, so the renderer puts the song's tags in front as the other formats
// carry them.
#pragma once

#include <cstdint>
#include <vector>

#include "render/output/encoded_output.h"

namespace chiptape {

// The tag's bytes: a frame in UTF-8 for each tag that is not empty (TIT2,
// TALB, TPE1, TCOP, and TRCK for a track other than 0); empty when every
// tag is.
std::vector<uint8_t> Id3v2Tag(const SongTags& tags);

}  // namespace chiptape
