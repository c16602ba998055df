// The header's words for people: its text fields and the expansion chips it
// names, for the player's window and the renderer's reports.
#pragma once

#include <cstdint>
#include <string>

// A NUL-padded text field of the header (at most 32 bytes) as UTF-8: well-
// formed UTF-8 sequences are kept, and control bytes and bytes that start no
// well-formed sequence become '?'.
std::string HeaderText(const uint8_t* field);

// The expansion chips that header byte $7B names, comma-separated; empty
// when it names none.
std::string ExpansionSoundNames(uint8_t flags);
