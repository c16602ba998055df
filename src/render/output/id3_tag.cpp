// ID3v2.4: a 10-byte header and text frames, every size in 7-bit bytes.
#include "render/output/id3_tag.h"

#include <string>

namespace chiptape {

namespace {

constexpr uint8_t kUtf8 = 3;

// Most significant group first, always four bytes: 300 is 2 * 128 + 44 and becomes 0 0 2 44. Bits
// from 2^28 up have no place here, so sizes must stay below that.
void PutSyncsafe(std::vector<uint8_t>& out, uint32_t size) {
  for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
}

void PutFrame(std::vector<uint8_t>& out, const char (&id)[5], const std::string& text) {
  if (text.empty()) return;
  out.insert(out.end(), id, id + 4);
  // The size counts the encoding byte and the text but not the frame's own header: "Abc" gives 4.
  PutSyncsafe(out, static_cast<uint32_t>(text.size() + 1));
  out.push_back(0);
  out.push_back(0);
  out.push_back(kUtf8);
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> Id3v2Tag(const SongTags& tags) {
  std::vector<uint8_t> frames;
  PutFrame(frames, "TIT2", tags.title);
  PutFrame(frames, "TALB", tags.album);
  PutFrame(frames, "TPE1", tags.artist);
  PutFrame(frames, "TCOP", tags.copyright);
  if (tags.track != 0) PutFrame(frames, "TRCK", std::to_string(tags.track));
  if (frames.empty()) return frames;
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0};
  // Like a frame's, this size leaves out the header it stands in.
  PutSyncsafe(tag, static_cast<uint32_t>(frames.size()));
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

}  // namespace chiptape
