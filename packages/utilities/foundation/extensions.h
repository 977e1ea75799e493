#pragma once

// Small operations of the utility package on text, bytes, collections, file
// locations and colours.

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace utilities {

// Without leading and trailing white space and line breaks (Unicode space
// separators, U+0009 to U+000D and U+0085).
std::string trimmed(std::string_view text);
// The same, as a view into `text`.
std::string_view trimmed_view(std::string_view text);

// A-Z turned into a-z; every other byte as it is.
std::string ascii_lowercased(std::string_view text);

// The first `count` user-perceived characters (grapheme clusters) of UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count);

// The last `count` user-perceived characters of UTF-8 text.
std::string last_characters(std::string_view text, std::size_t count);
// Every user-perceived character of UTF-8 text, in order.
std::vector<std::string> user_characters(std::string_view text);
// How many user_characters gives, counted without holding them.
std::size_t user_character_count(std::string_view text);

// Bytes outside A-Z a-z 0-9 "-._~" and `keep` written as %XX (upper-case hex).
std::string percent_encoded(std::string_view text, std::string_view keep = "");

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view text);
// Lower-case hexadecimal of the SHA-256 digest (64 characters).
std::string sha256Hex(std::string_view text);

// Base64 of the bytes, no line breaks.
std::string base64Encoded(std::string_view text);
// Strict Base64 decoded and read as UTF-8; none when either step fails.
std::optional<std::string> base64Decoded(std::string_view text);

// The name of the text encoding the bytes most likely use ("UTF-8",
// "ISO-8859-1", …); none when nothing fits.
std::optional<std::string> detectedEncoding(std::string_view bytes);

// The interface text for an English key. Korvi ships no translations, so it
// is the key itself.
std::string localized(std::string_view key);

// The location names a folder; false when it cannot be read or is absent.
bool isDirectory(const std::filesystem::path& location);

struct QiroColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};
// Opaque, with red, green and blue each uniform in [0, 1].
QiroColor randomColor();

// The element at `index` when it is one of the collection's valid indices.
template <class Collection>
std::optional<typename Collection::value_type> safeElement(const Collection& c, std::ptrdiff_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= c.size()) return std::nullopt;
  return *std::next(c.begin(), index);
}

}  // namespace utilities
