#include "vector-engine/render/image_loading.h"

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::renderer {

namespace {

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_lower(text.substr(0, prefix.size())) == prefix;
}

// "http:", "https:", "ftp:" and the like: anything but a local file.
bool has_foreign_scheme(std::string_view ref) {
  std::size_t i = 0;
  while (i < ref.size() && ((ref[i] >= 'a' && ref[i] <= 'z') || (ref[i] >= 'A' && ref[i] <= 'Z') ||
                            (i > 0 && ((ref[i] >= '0' && ref[i] <= '9') || ref[i] == '+' || ref[i] == '-' ||
                                       ref[i] == '.')))) {
    ++i;
  }
  return i >= 2 && i < ref.size() && ref[i] == ':';
}

}  // namespace

bool decode_data_uri(std::string_view href, std::string* bytes) {
  if (!starts_with_no_case(href, "data:")) return false;
  const std::size_t comma = href.find(',');
  if (comma == std::string_view::npos) return false;
  if (ascii_lower(href.substr(5, comma - 5)).find("base64") == std::string::npos) return false;
  *bytes = base64_decode(href.substr(comma + 1));
  return !bytes->empty();
}

ImageRef loadImage(std::string_view href, const std::string& base_dir) {
  const std::string ref = trim(href);
  if (ref.empty()) return {};
  std::string bytes;
  if (starts_with_no_case(ref, "data:")) {
    if (!decode_data_uri(ref, &bytes)) return {};
    return decode_image(bytes);
  }
  std::string path_text = ref;
  if (starts_with_no_case(ref, "file://")) {
    path_text = ref.substr(7);
  } else if (has_foreign_scheme(ref)) {
    return {};
  }
  if (path_text.empty()) return {};
  std::filesystem::path path(path_text);
  if (path_text[0] != '/') {
    if (base_dir.empty()) return {};
    path = std::filesystem::path(base_dir) / path;
  }
  // Devices, pipes and folders are never opened.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  if (!platform::read_file(path, &bytes, nullptr, kMaxImageBytes)) return {};
  return decode_image(bytes);
}

}  // namespace svgscene::renderer
