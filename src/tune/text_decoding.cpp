// Guessing a file's code page from its bytes, and converting through iconv.
#include "tune/text_decoding.h"

#include <iconv.h>

#include <cerrno>

#include "common/shown_text.h"

namespace chiptape {

namespace {

// The whole of bytes through iconv from code_page, or false when iconv
// cannot open the conversion or meets a byte sequence the page lacks.
bool Convert(const char* code_page, std::string_view bytes, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", code_page);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char buffer[256];
  bool ok = true;
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(buffer, to - buffer);
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  return ok;
}

void AppendLatin1(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8CharacterLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string DecodeText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  if (Convert("CP932", bytes, out) && IsValidUtf8(out)) return out;
  if (Convert("CP1252", bytes, out) && IsValidUtf8(out)) return out;
  // Only CP1252's unassigned bytes get here: convert byte by byte.
  out.clear();
  for (char c : bytes) {
    std::string one;
    if (Convert("CP1252", std::string_view(&c, 1), one)) {
      out += one;
    } else {
      AppendLatin1(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::string DecodeLabel(std::string_view bytes) {
  std::string text = DecodeText(bytes);
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  std::string_view trimmed = std::string_view(text).substr(first, last - first + 1);
  if (trimmed == "<?>" || trimmed == "?") return "";
  return text;
}

}  // namespace chiptape
