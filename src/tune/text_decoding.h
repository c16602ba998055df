// Text from tune files and playlists to UTF-8. Files carry UTF-8, code page
// 932 (Shift-JIS, for Japanese) or code page 1252; nothing says which, so
// the bytes decide.
#pragma once

#include <string>
#include <string_view>

namespace chiptape {

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF): Utf8CharacterLength finds a character at each one.
bool IsValidUtf8(std::string_view bytes);

// bytes as UTF-8: unchanged when they are valid UTF-8, else read as code
// page 932, else as code page 1252 (its five unassigned bytes taken as the
// Latin-1 control characters of the same value). Always valid UTF-8.
std::string DecodeText(std::string_view bytes);

// A string from a file as shown to users: decoded, and empty when it is
// only the "unknown" filler ("<?>", "?") or blank.
std::string DecodeLabel(std::string_view bytes);

}  // namespace chiptape
