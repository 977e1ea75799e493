/*
 * Draws the colour picker's field and slider pictures and keeps them in two process-wide tables. A
 * spec is reduced to a text key, and cached() either returns the picture stored under it or draws
 * a new one with the spec's make function. The mutex is released while drawing, so two threads may
 * draw the same key at once; the later store then replaces the earlier picture.
 */
#include "Brenlow/models/controls/WexoAxisImages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace brenlow {

namespace {

// Hue 90 in 0…360 is a fraction of 0.25 and gives step 128. The clamp keeps the rounded number
// inside long long, and a value that is not finite shares step 0.
long long step_of(double v, const WexoAxisRange& range) {
  if (!(range.upper > range.lower)) return 0;
  const double q = range.fraction(v) * 512;
  return std::isfinite(q) ? std::llround(std::clamp(q, -1e15, 1e15)) : 0;
}

// NaN fails the first comparison and gives 0. The product is cut, not rounded: 0.999 gives 254.
std::uint8_t byte_truncated(double v) { return static_cast<std::uint8_t>((v > 0 ? (v < 1 ? v : 1) : 0) * 255); }

void put(std::vector<std::uint8_t>& px, std::size_t at, const WexoColorValue& c) {
  px[at] = byte_truncated(c.r);
  px[at + 1] = byte_truncated(c.g);
  px[at + 2] = byte_truncated(c.b);
  px[at + 3] = 255;
}

using Table = std::unordered_map<std::string, std::shared_ptr<const WexoAxisImage>>;

struct Tables {
  std::mutex mutex;
  Table fields, sliders;
};

Tables& tables() {
  static Tables* t = new Tables;  // lives to process end
  return *t;
}

std::shared_ptr<const WexoAxisImage> cached(Table Tables::*table, const std::string& key, std::size_t limit,
                                            const std::function<WexoAxisImage()>& draw) {
  Tables& t = tables();
  {
    std::lock_guard lock(t.mutex);
    auto it = (t.*table).find(key);
    if (it != (t.*table).end()) return it->second;
  }
  auto image = std::make_shared<const WexoAxisImage>(draw());
  std::lock_guard lock(t.mutex);
  // The size is tested before the insert, so a limit of 32 lets the table reach 33 pictures, and
  // the next store empties it. Pictures already handed out live on through their shared pointers.
  if ((t.*table).size() > limit) (t.*table).clear();
  (t.*table)[key] = image;
  return image;
}

}  // namespace

std::string WexoAxisImages::fieldKey(const WexoAxisSpec& spec) {
  return std::string(rawText(spec.axis)) + "|" + std::to_string(step_of(spec.fixed, spec.fixedRange));
}

// The fixed value is left out of the key because the slider runs through its whole range.
std::string WexoAxisImages::sliderKey(const WexoAxisSpec& spec) {
  return std::string(rawText(spec.axis)) + "|" + std::to_string(step_of(spec.x, spec.xRange)) + "|" +
         std::to_string(step_of(spec.y, spec.yRange));
}

std::shared_ptr<const WexoAxisImage> WexoAxisImages::field(const WexoAxisSpec& spec) {
  return cached(&Tables::fields, fieldKey(spec), kFieldLimit, [&spec] {
    WexoAxisImage image{kFieldSide, kFieldSide, std::vector<std::uint8_t>(kFieldSide * kFieldSide * 4)};
    for (int i = 0; i < kFieldSide; ++i) {
      // Pixels are sampled at their centres and y falls from top to bottom: row 0 reads the y
      // range at 1 - 0.5 / 128, about 0.996.
      const double y = spec.yRange.at(1 - (i + 0.5) / kFieldSide);
      for (int j = 0; j < kFieldSide; ++j) {
        const double x = spec.xRange.at((j + 0.5) / kFieldSide);
        put(image.rgbx, (static_cast<std::size_t>(i) * kFieldSide + j) * 4, spec.make(spec.fixed, x, y));
      }
    }
    return image;
  });
}

std::shared_ptr<const WexoAxisImage> WexoAxisImages::slider(const WexoAxisSpec& spec) {
  return cached(&Tables::sliders, sliderKey(spec), kSliderLimit, [&spec] {
    WexoAxisImage image{kSliderWidth, kSliderHeight, std::vector<std::uint8_t>(kSliderWidth * kSliderHeight * 4)};
    for (int i = 0; i < kSliderHeight; ++i) {
      const double position = (i + 0.5) / kSliderHeight;
      // The direction must agree with WexoAxisSpec::sliderValue(), or a pick would give another
      // colour than the one shown there.
      const double fixed = spec.fixedRange.at(spec.axis == WexoColorAxis::hue ? position : 1 - position);
      const WexoColorValue c = spec.make(fixed, spec.x, spec.y);
      for (int j = 0; j < kSliderWidth; ++j) put(image.rgbx, (static_cast<std::size_t>(i) * kSliderWidth + j) * 4, c);
    }
    return image;
  });
}

std::size_t WexoAxisImages::fieldCount() {
  std::lock_guard lock(tables().mutex);
  return tables().fields.size();
}

std::size_t WexoAxisImages::sliderCount() {
  std::lock_guard lock(tables().mutex);
  return tables().sliders.size();
}

}  // namespace brenlow
