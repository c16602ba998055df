// Text from files made fit to show: which bytes form a well-formed UTF-8
// character, and which are marked instead. One rule for the tune reader,
// the header's own text, the player's window, the renderer's reports and the
// set's picture.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chiptape {

// The length of the well-formed UTF-8 character that starts at text[at]: 1
// for any byte below 0x80, 2 to 4 for a sequence in its shortest form that is
// no surrogate and at most U+10FFFF, 0 when none starts there.
size_t Utf8CharacterLength(std::string_view text, size_t at);

// A byte that would upset a terminal: a C0 control or DEL.
inline bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// text with every control byte as '?' and every other byte kept: how decoded
// tune text (valid UTF-8 already) and file names are shown.
std::string ControlBytesMarked(std::string_view text);

// text with each control byte, and each byte that starts no well-formed
// UTF-8 character, replaced by mark: for bytes that may not be UTF-8.
std::string MalformedMarked(std::string_view text, std::string_view mark);

}  // namespace chiptape
