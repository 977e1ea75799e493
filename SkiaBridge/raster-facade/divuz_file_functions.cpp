/*
 * Helpers for the file roads: a lookup set of file extensions, a test for SVG text, a frame
 * callback over the composite, a search for a pixel layer and an in-memory encoder. They keep no
 * state between calls apart from the extension set, which is built once. The frame callback goes
 * through wexo_render_composite_rgba, so its frames match what the flat saves start from before
 * any bake.
 */
#include "SkiaBridge/raster-facade/divuz_file_functions.h"

#include <cctype>

#include "raster-formats/encode/flat_writers.h"

namespace skiabridge {

// The entries carry no dot, so ".dng" is not found while "dng" is.
const std::unordered_set<std::string>& wexo_camera_raw_extensions() {
  static const std::unordered_set<std::string> extensions = {
      "dng", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "orf", "rw2", "pef", "srw", "3fr",
      "fff", "iiq", "cap", "erf", "mos", "mrw", "dcr", "kdc", "k25", "dcs", "x3f", "rwl", "gpr", "mef", "ari",
  };
  return extensions;
}

bool is_svg_text(std::string_view text) {
  if (text.empty()) return false;
  // Cutting first bounds the scan; a comment that closes only after the cut counts as unclosed and
  // the answer is false.
  text = text.substr(0, 4096);
  std::size_t i = 0;
  // The end is looked for after the opener, so that "<!-->" and "<?>" do not
  // close themselves.
  auto skip_to = [&](std::size_t opener, std::string_view end) {
    const std::size_t found = text.find(end, i + opener);
    if (found == std::string_view::npos) return false;
    i = found + end.size();
    return true;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (text.substr(i, 2) == "<?") {
      if (!skip_to(2, "?>")) return false;
    } else if (text.substr(i, 4) == "<!--") {
      // Tested before the plain "<!" case, which would end a comment at the first ">" inside it.
      if (!skip_to(4, "-->")) return false;
    } else if (text.substr(i, 2) == "<!") {
      if (!skip_to(2, ">")) return false;
    } else {
      break;
    }
  }
  if (text.substr(i, 4) != "<svg") return false;
  // Nothing follows the name, either because the text ends or because the cut fell there; it
  // counts as a match.
  if (i + 4 == text.size()) return true;
  const char next = text[i + 4];
  // The name must end here, so "<svgx" is refused.
  return next == '/' || next == '>' || next == ':' || next == ' ' || next == '\t' || next == '\n' || next == '\r' ||
         next == '\f' || next == '\v';
}

std::function<bool(std::vector<std::uint8_t>*)> wexo_animation_frames(const photodoc::DivuzDocument& document) {
  return [&document](std::vector<std::uint8_t>* rgba) { return wexo_render_composite_rgba(document, rgba); };
}

photodoc::PixelLayer* wexo_clip_from_document(photodoc::DivuzDocument& document) {
  photodoc::PixelLayer* found = nullptr;
  document.layers.for_each([&](photodoc::Layer& layer) {
    // The walk goes on after a match; the test on found keeps the first one.
    if (!found && layer.is_pixel()) found = static_cast<photodoc::PixelLayer*>(&layer);
  });
  return found;
}

std::optional<std::vector<std::uint8_t>> wexo_encode_image(const photodoc::FlatImage& image, std::string_view uti) {
  // What a lossy writer uses when nobody chose a quality.
  constexpr double kDefaultQuality = 0.9;
  std::vector<std::uint8_t> data;
  // An encoder that reports success but leaves no bytes is treated as a failure.
  if (!photodoc::flat_type_writable(uti) || !photodoc::encode_flat_file(uti, image, kDefaultQuality, &data) ||
      data.empty()) {
    return std::nullopt;
  }
  return data;
}

}  // namespace skiabridge
