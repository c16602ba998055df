// The header's words for people: its text fields and the expansion chips it
// names, for the player's window and the renderer's reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace chiptape {

// The bytes of a NUL-padded text field of the header: up to its first NUL,
// or all 32 when it has none.
std::string_view HeaderField(const uint8_t* field);

// A text field as UTF-8 for a header no tune reader has decoded: well-formed
// UTF-8 characters are kept, and control bytes and bytes that start no
// well-formed character become '?' (MalformedMarked).
std::string HeaderText(const uint8_t* field);

// The expansion chips that header byte $7B names, comma-separated; empty
// when it names none.
std::string ExpansionSoundNames(uint8_t flags);

}  // namespace chiptape
