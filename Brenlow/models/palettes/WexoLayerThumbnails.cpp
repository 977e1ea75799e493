/*
 * Draws thumbnail SVG text to pixels and keeps the results in a list ordered by last use, with a
 * map from text to list entry. image() looks in the cache, calls render() on a miss and evicts
 * from the back. The list, the map and bytes_ must change together.
 */
#include "Brenlow/models/palettes/WexoLayerThumbnails.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/export/svg_export_render.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// The viewBox's width and height, when its text is four plain numbers.
bool view_box_size(const std::string& svg, double* w, double* h) {
  const std::size_t start = svg.find("viewBox=\"");
  if (start == std::string::npos) return false;
  const std::size_t open = start + 9, close = svg.find('"', open);
  if (close == std::string::npos) return false;
  std::string text = svg.substr(open, close - open);
  std::replace(text.begin(), text.end(), ',', ' ');
  double values[4];
  std::size_t at = 0;
  for (double& value : values) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    // An empty piece means the text ran out before four numbers were read. "0,0,100,50" gives
    // width 100 and height 50.
    if (end == at || !platform::parse_double(std::string_view(text).substr(at, end - at), &value)) return false;
    at = end;
  }
  *w = values[2];
  *h = values[3];
  // render() divides by both sizes, so zero must be refused here.
  return *w > 0 && *h > 0 && std::isfinite(*w) && std::isfinite(*h);
}

}  // namespace

WexoLayerThumbnails& WexoLayerThumbnails::shared() {
  static WexoLayerThumbnails* cache = new WexoLayerThumbnails();
  return *cache;
}

std::shared_ptr<const WexoLayerThumbnail> WexoLayerThumbnails::render(const std::string& svg, int width, int height) {
  if (svg.empty() || width < 1 || height < 1) return nullptr;
  svgexport::RenderOptions options;
  options.read_files = false;
  double vw = 0, vh = 0;
  if (view_box_size(svg, &vw, &vh)) {
    // The smaller ratio keeps the whole picture inside: a 200 by 100 box in 40 by 40 pixels scales
    // by 0.2 to 40 by 20.
    options.scale = std::min(width / vw, height / vh);
  } else {
    options.width_px = width;
  }
  auto picture = std::make_shared<WexoLayerThumbnail>();
  std::int32_t w = 0, h = 0;
  if (!svgexport::render_rgba(svg, {}, options, &picture->rgba, &w, &h)) return nullptr;
  if (w < 1 || h < 1) return nullptr;
  picture->width = w;
  picture->height = h;
  return picture;
}

std::shared_ptr<const WexoLayerThumbnail> WexoLayerThumbnails::image(const std::string& svg, int width, int height) {
  if (svg.empty()) return nullptr;
  if (auto it = index_.find(svg); it != index_.end()) {
    if (it->second->width == width && it->second->height == height) {
      // splice moves the entry to the front without invalidating the iterator held in index_.
      entries_.splice(entries_.begin(), entries_, it->second);
      return it->second->picture;
    }
    // There is one entry per text, so a new size replaces the old one. The list entry goes before
    // the map entry, whose iterator is needed to find it.
    bytes_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
  }
  ++renders_;
  std::shared_ptr<const WexoLayerThumbnail> picture = render(svg, width, height);
  if (!picture) return nullptr;
  const std::size_t cost = svg.size() + picture->rgba.size();
  // A picture larger than the whole budget is returned uncached, as evicting everything else would
  // still not make room.
  if (cost > budget_) return picture;
  while (bytes_ + cost > budget_ && !entries_.empty()) {
    bytes_ -= entries_.back().cost;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  entries_.push_front(Entry{svg, width, height, picture, cost});
  index_.emplace(svg, entries_.begin());
  bytes_ += cost;
  return picture;
}

}  // namespace brenlow
