/*
 * Resolves an image reference to raw bytes and hands those bytes to the decoder. A reference is
 * trimmed first, then treated either as inline data or as a file path that the scope must accept,
 * so both kinds meet in one byte buffer. The SVG check runs before decoding, and SVG text gives a
 * null image. The overloads taking a folder wrap it in a document scope and forward.
 */
#include "vector-engine/render/image_loading.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::renderer {

namespace {

// Only `text` is folded, so `prefix` must already be lower case.
bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_lower(text.substr(0, prefix.size())) == prefix;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool decode_data_uri(std::string_view href, std::string* bytes) {
  if (!starts_with_no_case(href, "data:")) return false;
  const std::size_t comma = href.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string header = ascii_lower(href.substr(5, comma - 5));
  const std::string_view data = href.substr(comma + 1);
  if (header.find("base64") != std::string::npos) {
    *bytes = base64_decode(data);
  } else {
    // Plain data, percent-encoded where it must be ("data:image/svg+xml,...").
    bytes->clear();
    bytes->reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
      // An escape needs two hex digits after the percent sign. "a%20b" gives "a b", while a '%'
      // near the end or before other characters is kept literally.
      const int hi = i + 2 < data.size() && data[i] == '%' ? hex_value(data[i + 1]) : -1;
      const int lo = hi >= 0 ? hex_value(data[i + 2]) : -1;
      if (lo >= 0) {
        bytes->push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      } else {
        bytes->push_back(data[i]);
      }
    }
  }
  return !bytes->empty();
}

bool load_image_bytes(std::string_view href, const platform::ReferenceScope& scope, std::string* bytes) {
  const std::string ref = trim(href);
  if (ref.empty()) return false;
  if (starts_with_no_case(ref, "data:")) return decode_data_uri(ref, bytes);
  const std::optional<std::filesystem::path> path = platform::reference_file(ref, scope);
  if (!path) return false;
  // Devices, pipes and folders are never opened.
  std::error_code ec;
  // With `ec` passed, a failed lookup gives false instead of throwing.
  if (!std::filesystem::is_regular_file(*path, ec)) return false;
  return platform::read_file(*path, bytes, nullptr, kMaxImageBytes);
}

bool load_image_bytes(std::string_view href, const std::string& base_dir, std::string* bytes) {
  return load_image_bytes(href, platform::ReferenceScope::document(base_dir), bytes);
}

ImageRef loadImage(std::string_view href, const platform::ReferenceScope& scope) {
  std::string bytes;
  if (!load_image_bytes(href, scope, &bytes) || looks_like_svg(bytes)) return {};
  return decode_image(bytes);
}

ImageRef loadImage(std::string_view href, const std::string& base_dir) {
  return loadImage(href, platform::ReferenceScope::document(base_dir));
}

bool looks_like_svg(std::string_view bytes) {
  std::size_t i = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < bytes.size() && is_ascii_space(bytes[i])) ++i;
  if (i >= bytes.size() || bytes[i] != '<') return false;
  // The search starts at the first '<' and is case-sensitive. A prefixed root such as "<x:svg" is
  // found by ":svg", in a longer window.
  return bytes.substr(i, 1024).find("<svg") != std::string_view::npos ||
         bytes.substr(i, 4096).find(":svg") != std::string_view::npos;
}

}  // namespace svgscene::renderer
