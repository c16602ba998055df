// Describes an NSF header for people. The player itself reads only a few of
// these fields; the rest is shown so a user can see what the file claims.
#include "render/nsf_info.h"

#include <cstdio>

namespace {

// The text fields are NUL-padded and come from the file unchecked, so bytes
// that would upset a terminal are shown as '?'.
std::string TextField(const uint8_t* field) {
  std::string text;
  for (int i = 0; i < kNsfTextSize && field[i] != 0; ++i) {
    uint8_t c = field[i];
    text += (c >= 0x20 && c != 0x7F) ? static_cast<char>(c) : '?';
  }
  return text;
}

uint32_t Word(const uint8_t* header, int offset) { return header[offset] | (header[offset + 1] << 8); }

std::string Hex16(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value);
  return text;
}

}  // namespace

std::string FormatNsfInfo(const std::string& file_name, const uint8_t (&header)[kNsfHeaderSize]) {
  std::string out;
  auto line = [&out](const char* field, const std::string& value) {
    char label[24];
    std::snprintf(label, sizeof label, "%-17s", (std::string(field) + ":").c_str());
    out += label + value + "\n";
  };
  bool signature = header[0] == 'N' && header[1] == 'E' && header[2] == 'S' && header[3] == 'M' &&
                   header[4] == 0x1A;
  bool banked = false;
  std::string bank_bytes;
  for (uint32_t w = 0; w < kBankWindows; ++w) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02X", w == 0 ? "" : " ", header[kNsfBankInit + w]);
    bank_bytes += byte;
    banked = banked || header[kNsfBankInit + w] != 0;
  }
  uint8_t video = header[kNsfVideo];
  std::string expansion = ExpansionSoundNames(header[kNsfExpansion]);

  line("file", file_name);
  line("format", signature ? "NSF version " + std::to_string(header[kNsfVersion])
                           : std::string("no NESM signature (played all the same)"));
  line("title", TextField(header + kNsfTitle));
  line("artist", TextField(header + kNsfArtist));
  line("copyright", TextField(header + kNsfCopyright));
  line("songs", std::to_string(header[kNsfSongCount]));
  line("starting song", std::to_string(header[kNsfStartingSong]));
  line("load address", Hex16(Word(header, kNsfLoadAddress)));
  line("init address", Hex16(Word(header, kNsfInitAddress)));
  line("play address", Hex16(Word(header, kNsfPlayAddress)));
  line("banked", banked ? "yes" : "no");
  line("bank-init bytes", bank_bytes);
  line("video", (video & 2) ? "NTSC and PAL" : (video & 1) ? "PAL" : "NTSC");
  line("play speed", std::to_string(Word(header, (video & 3) == 1 ? kNsfPalSpeed : kNsfNtscSpeed)) +
                         " us in the header; played 61.25 times a second");
  line("expansion sound", expansion.empty() ? "none" : expansion);
  return out;
}
