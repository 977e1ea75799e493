/*
 * Keeps a constant table that ties pasteboard names to MIME types and roles, and finds a MIME type
 * by name. Several names share one MIME type, so the table cannot be read backwards to a single
 * name. A separate check tells whether plain text begins like an SVG document.
 */
#include "SkiaBridge/pasteboard_types.h"

#include <array>

namespace skiabridge {

namespace {

using R = PasteboardRole;

// Raster pastes read PNG, then TIFF, then JPEG; a copy offers its types in
// the same order, which is also what Linux programs prefer.
constexpr std::array<PasteboardType, 14> kTypes{{
    {"public.png", "image/png", R::raster, "public.png", true},
    {"public.tiff", "image/tiff", R::raster, "public.tiff", true},
    {"NeXT TIFF v4.0 pasteboard type", "image/tiff", R::raster, "public.tiff", false},
    {"public.jpeg", "image/jpeg", R::raster, "public.jpeg", true},
    {"com.adobe.pdf", "application/pdf", R::pdf, "", true},
    {"Apple PDF pasteboard type", "application/pdf", R::pdf, "", false},
    {"public.pdf", "application/pdf", R::pdf, "", false},
    {"com.wexo.clip-token", kClipTokenMime, R::token, "", true},
    {"com.wexo.svg-elements", kSvgElementsMime, R::svg, "", false},
    {"public.svg-image", "image/svg+xml", R::svg, "", false},
    {"CorePasteboardFlavorType 0x73766720", "image/svg+xml", R::svg, "", false},
    {"public.utf8-plain-text", "text/plain;charset=utf-8", R::text, "", false},
    {"public.plain-text", "text/plain", R::text, "", false},
    {"NSStringPboardType", "UTF8_STRING", R::text, "", false},
}};

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::span<const PasteboardType> pasteboard_types() { return kTypes; }

// The match is exact and case-sensitive; an unknown name gives an empty view.
std::string_view mime_for_pasteboard_name(std::string_view design_name) {
  for (const PasteboardType& type : kTypes)
    if (design_name == type.design_name) return type.mime;
  return {};
}

bool looks_like_svg(std::string_view text) {
  // Looks at the first 4096 bytes only, so a longer prolog answers false.
  text = text.substr(0, 4096);
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && space(text[i])) ++i;
    // Here i may equal the text size, which compare accepts; nothing matches then and the loop
    // ends.
    if (text.compare(i, 4, "<!--") == 0) {
      const std::size_t end = text.find("-->", i + 4);
      if (end == std::string_view::npos) return false;
      i = end + 3;
    } else if (text.compare(i, 2, "<?") == 0) {
      const std::size_t end = text.find("?>", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else if (text.compare(i, 2, "<!") == 0) {
      const std::size_t end = text.find('>', i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else {
      break;
    }
  }
  if (text.compare(i, 4, "<svg") != 0) return false;
  i += 4;
  // The character after the name decides: "<svg>" and "<svg:svg" pass, "<svgfoo" does not, and
  // text ending right after "<svg" passes.
  return i == text.size() || space(text[i]) || text[i] == ':' || text[i] == '/' || text[i] == '>';
}

}  // namespace skiabridge
