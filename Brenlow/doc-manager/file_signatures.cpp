/*
 * Sorts files by name or by content, using the shared format catalogue for both. The extension
 * test cuts the last component's extension from a path and looks it up in space-separated word
 * lists; the content tests hand the leading bytes to the catalogue's signature checks. Nothing is
 * kept between calls.
 */
#include "Brenlow/doc-manager/file_signatures.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "raster-decode/system_formats.h"

namespace brenlow {

namespace {

// The lower-cased extension of the path's last component; empty when it has none.
std::string lower_extension(std::string_view path) {
  // Folders are cut off first, so the dot in "a.b/file" is not taken for an extension.
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  // A trailing dot, as in "name.", counts as no extension, while ".png" yields "png".
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return {};
  std::string ext(name.substr(dot + 1));
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool word_in(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    // The last word has no space after it; the clamp turns npos into the remaining length, and the
    // one below stops the removal at the end.
    const std::size_t end = std::min(words.find(' '), words.size());
    if (words.substr(0, end) == word) return true;
    words.remove_prefix(std::min(end + 1, words.size()));
  }
  return false;
}

bool signature_holds(const char* type_identifier, std::string_view bytes) {
  return photodoc::format_signature_holds(type_identifier, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
}

}  // namespace

bool has_extension(std::string_view path, WexoExtensionSet set) {
  const std::string ext = lower_extension(path);
  // Needed because word_in would match an empty word wherever a list holds two spaces in a row.
  if (ext.empty()) return false;
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    if (word_in(set == WexoExtensionSet::historical ? f.historical_extensions : f.road_extensions, ext)) return true;
  }
  return false;
}

bool looks_like_tiff(std::string_view bytes) { return signature_holds("public.tiff", bytes); }

bool looks_like_psd(std::string_view bytes) { return signature_holds("com.adobe.photoshop-image", bytes); }

bool looks_like_raster_image(std::string_view bytes) {
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  for (const photodoc::SystemFormat& f : photodoc::system_formats()) {
    // Formats without a signature function are skipped, so they can be told by extension only.
    if (f.signature && f.signature(all)) return true;
  }
  return false;
}

}  // namespace brenlow
