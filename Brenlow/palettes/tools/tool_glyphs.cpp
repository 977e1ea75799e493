/*
 * Turns SVG glyph files and theme symbols into pixmaps, through two caches. A glyph is parsed and
 * drawn by cairo into an image kept by name and pixel size; a cell or row icon then tints or
 * inverts a copy of it and is kept as a finished pixmap. The cell and row lookups share that
 * second cache, but only the cell one falls back to a system symbol. Both caches keep their
 * entries for the life of the process.
 */
#include "Brenlow/palettes/tools/tool_glyphs.h"

#include <QIcon>
#include <QPainter>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/paths.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace brenlow {

namespace {

// The side of the glyphs' own coordinate space. render_glyph scales from it, so a 32-pixel picture
// is drawn at factor 2.
constexpr double kGlyphSide = 16;
constexpr int kSymbolSide = 15;

// A file that cannot be opened gives empty text, which tool_glyph_image turns into a null image.
std::string read_glyph_text(std::string_view name) {
  const std::filesystem::path file = platform::resources_dir() / "tool-glyphs" / (std::string(name) + ".svg");
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

QImage render_glyph(const std::string& svg, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  svgscene::Scene scene(svgscene::parse_svg(svg));
  // Cairo draws straight into the image's memory, which works because both formats are
  // premultiplied 32-bit ARGB. The image has to outlive the surface.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, pixels, pixels,
                                                                 static_cast<int>(image.bytesPerLine()));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, pixels / kGlyphSide, pixels / kGlyphSide);
  svgscene::SceneRenderer renderer(scene);
  renderer.render(cr, svgscene::Rect{});
  cairo_destroy(cr);
  // Pending drawing must reach the image's memory before Qt reads it.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return image;
}

QImage tinted(QImage image, const QColor& tint) {
  QPainter painter(&image);
  // SourceIn keeps the picture's alpha and replaces its colours with the tint.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), tint);
  return image;
}

// Premultiplied: each colour channel becomes alpha less itself.
QImage inverted(QImage image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const int a = qAlpha(p);
      // Subtracting from alpha instead of 255 keeps each channel within its alpha: alpha 200 with
      // red 50 gives red 150.
      row[x] = qRgba(a - qRed(p), a - qGreen(p), a - qBlue(p), a);
    }
  }
  return image;
}

QPixmap as_pixmap(QImage image, double scale) {
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  // With the ratio set, a 32-pixel image at scale 2 is laid out as 16 points.
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

// Rounds to the nearest pixel but never below one: 15 points at scale 1.5 is 22.5, so 23 pixels.
int device_pixels(double points, double scale) { return std::max(1, static_cast<int>(std::lround(points * scale))); }

QPixmap own_glyph(wexo_tool tool, const QColor& tint, bool dark, double scale) {
  QImage image = tool_glyph_image(wexo_tool_image_name(tool), device_pixels(kGlyphSide, scale));
  if (image.isNull()) return {};
  // Glyphs in their own colours ignore the tint; the dark scheme inverts them instead.
  if (wexo_tool_uses_own_image(tool)) return as_pixmap(dark ? inverted(std::move(image)) : std::move(image), scale);
  return as_pixmap(tinted(std::move(image), tint), scale);
}

}  // namespace

QImage tool_glyph_image(std::string_view name, int pixels) {
  static auto* cache = new std::map<std::pair<std::string, int>, QImage>();
  const std::pair<std::string, int> key{std::string(name), pixels};
  auto it = cache->find(key);
  if (it != cache->end()) return it->second;
  const std::string text = read_glyph_text(name);
  QImage image = text.empty() ? QImage() : render_glyph(text, pixels);
  // A missing glyph is stored as a null image too, so its file is not looked for again.
  cache->emplace(key, image);
  return image;
}

namespace {

// Cells redraw on every tool change: the finished pictures are kept, by
// tool, tint, scheme, scale and kind.
using IconKey = std::tuple<int, QRgb, bool, double, bool>;

// Never destroyed: pixmaps must not outlive the application object.
std::map<IconKey, QPixmap>& icon_cache() {
  static auto* cache = new std::map<IconKey, QPixmap>();
  return *cache;
}

QPixmap make_cell_icon(wexo_tool tool, const QColor& tint, bool dark, double scale) {
  // The icon theme's stand-ins for the tools' symbols are other pictures (a
  // star for the magic wand), so a tool's own glyph comes first.
  if (QPixmap own = own_glyph(tool, tint, dark, scale); !own.isNull()) return own;
  // A tool with an image of its own gets no symbol, and ends with a null pixmap when its glyph is
  // missing.
  if (!wexo_tool_uses_own_image(tool)) {
    const QIcon symbol = system_symbol_icon(wexo_tool_symbol_name(tool));
    if (!symbol.isNull()) {
      const int side = device_pixels(kSymbolSide, scale);
      QImage image = symbol.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      if (!image.isNull()) return as_pixmap(tinted(std::move(image), tint), scale);
    }
  }
  return {};
}

}  // namespace

QPixmap tool_cell_icon(wexo_tool tool, const QColor& tint, bool dark, double scale) {
  // The last field is true here and false in tool_row_icon. Without it the two would mix: for a
  // tool with no glyph, the cell may hold a symbol where the row holds a null pixmap.
  const IconKey key{static_cast<int>(tool), tint.rgba(), dark, scale, true};
  auto it = icon_cache().find(key);
  if (it == icon_cache().end()) it = icon_cache().emplace(key, make_cell_icon(tool, tint, dark, scale)).first;
  return it->second;
}

QPixmap tool_row_icon(wexo_tool tool, const QColor& tint, bool dark, double scale) {
  const IconKey key{static_cast<int>(tool), tint.rgba(), dark, scale, false};
  auto it = icon_cache().find(key);
  if (it == icon_cache().end()) it = icon_cache().emplace(key, own_glyph(tool, tint, dark, scale)).first;
  return it->second;
}

QPixmap greyed_tool_icon(const QPixmap& icon) {
  if (icon.isNull()) return icon;
  QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Premultiplied channels stay premultiplied under a weighted sum.
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // qGray weighs red, green and blue by 11, 16 and 5 out of 32, so (200, 100, 0) gives 118.
      // The result cannot exceed the largest channel, and so stays within alpha.
      const int grey = qGray(row[x]);
      row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
    }
  }
  return as_pixmap(std::move(image), icon.devicePixelRatio());
}

}  // namespace brenlow
