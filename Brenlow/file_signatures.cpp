/*
 * Recognises files by name or by leading bytes, without opening them: callers pass a path or bytes
 * already read. The extension lists and the raster signatures come from the shared system_formats
 * table, so a format added there is recognised here too, while TIFF and PSD have direct tests of
 * their own.
 */
#include "Brenlow/file_signatures.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "raster-formats/decode/system_formats.h"

namespace brenlow {

namespace {

// The lower-cased extension of the path's last component; empty when it has none.
std::string lower_extension(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Matches whole words in a space-separated list: "tif" does not match "tiff".
bool word_in(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    const std::size_t end = std::min(words.find(' '), words.size());
    if (words.substr(0, end) == word) return true;
    words.remove_prefix(std::min(end + 1, words.size()));
  }
  return false;
}

}  // namespace

bool has_extension(std::string_view path, WexoExtensionSet set) {
  const std::string ext = lower_extension(path);
  if (ext.empty()) return false;
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    if (word_in(set == WexoExtensionSet::historical ? f.historical_extensions : f.road_extensions, ext)) return true;
  }
  return false;
}

bool looks_like_tiff(std::string_view bytes) {
  // The explicit length of 4 keeps the zero byte, at which a plain C string would end.
  return bytes.substr(0, 4) == std::string_view("II*\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0*", 4);
}

bool looks_like_psd(std::string_view bytes) { return bytes.substr(0, 4) == "8BPS"; }

bool looks_like_raster_image(std::string_view bytes) {
  // Each signature test gets these first 12 bytes and the whole input; fewer than 4 bytes match
  // nothing.
  std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 12));
  if (head.size() < 4) return false;
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    if (f.road_signature && f.road_signature(head, bytes)) return true;
  }
  return false;
}

}  // namespace brenlow
