#include "SkiaBridge/raster-facade/colour_sampling.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "SkiaBridge/merge_composite.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

std::size_t colour_plane_count(const photodoc::DivuzDocument& document) {
  const std::int32_t n = photodoc::mode_plane_count(document.mode);
  if (n > 0) return static_cast<std::size_t>(n);
  // The lookup does not change the document.
  const photodoc::PixelLayer* background = const_cast<photodoc::DivuzDocument&>(document).background_layer();
  return background && !background->planes.empty() ? background->planes.size() : 1;
}

}  // namespace

WexoDivuzSample sample_source_at(const photodoc::DivuzDocument* document, std::int64_t x, std::int64_t y,
                                 std::int64_t radius) {
  WexoDivuzSample sample;
  if (!document || x < 0 || y < 0 || x >= document->width || y >= document->height) return sample;
  const std::int64_t r = std::clamp<std::int64_t>(radius, 0, 64);
  photodoc::IRect rect;
  rect.top = static_cast<std::int32_t>(std::max<std::int64_t>(y - r, 0));
  rect.left = static_cast<std::int32_t>(std::max<std::int64_t>(x - r, 0));
  rect.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(y + r + 1, document->height));
  rect.right = static_cast<std::int32_t>(std::min<std::int64_t>(x + r + 1, document->width));
  const std::size_t n = colour_plane_count(*document);
  std::vector<photodoc::Plane8> planes;
  for (std::size_t k = 0; k < n; ++k) {
    planes.push_back(photodoc::Plane8::allocate(rect.height(), rect.width(), 0));
    if (planes.back().data == nullptr) return sample;
  }
  std::optional<photodoc::Plane8> alpha = photodoc::Plane8::allocate(rect.height(), rect.width(), 0);
  if (alpha->data == nullptr) return sample;
  std::vector<std::uint64_t> ids;
  for (const auto& layer : document->layers.roots)
    if (layer->visible) ids.push_back(layer->id);
  if (ids.empty() || !wexo_compositor_composite(*document, ids, rect, planes, alpha, nullptr)) return sample;

  const std::size_t used = std::min<std::size_t>(n, 8);
  std::uint64_t sums[8] = {};
  std::uint64_t alphaSum = 0, covered = 0;
  for (std::int32_t row = 0; row < rect.height(); ++row)
    for (std::int32_t col = 0; col < rect.width(); ++col) {
      const std::uint8_t a = alpha->row(row)[col];
      alphaSum += a;
      if (a == 0) continue;
      ++covered;
      for (std::size_t k = 0; k < used; ++k) sums[k] += planes[k].row(row)[col];
    }
  if (covered == 0) return sample;
  sample.channelCount = static_cast<std::int32_t>(used);
  for (std::size_t k = 0; k < used; ++k) sample.channels[k] = static_cast<std::uint8_t>(sums[k] / covered);
  sample.alpha = static_cast<std::uint8_t>(alphaSum / (static_cast<std::uint64_t>(rect.width()) * rect.height()));
  switch (document->mode) {
    case photodoc::Mode::Indexed:
      sample.index = sample.channels[0];
      sample.r = document->color_table.r[sample.channels[0]];
      sample.g = document->color_table.g[sample.channels[0]];
      sample.b = document->color_table.b[sample.channels[0]];
      break;
    case photodoc::Mode::RGB:
      sample.r = sample.channels[0];
      sample.g = used > 1 ? sample.channels[1] : 0;
      sample.b = used > 2 ? sample.channels[2] : 0;
      break;
    case photodoc::Mode::CMYK:
    case photodoc::Mode::Lab: break;
    default: sample.r = sample.g = sample.b = sample.channels[0]; break;
  }
  sample.valid = 1;
  return sample;
}

}  // namespace skiabridge
