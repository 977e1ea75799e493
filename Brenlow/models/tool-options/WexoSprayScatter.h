#pragma once

// The sample scatter the Spray palette's preview draws: one spray disc
// filled with stamps placed from the store's settings by a small generator
// seeded from the store's seed, so the same settings and seed always give
// the same picture. It shows the character of the settings; the engine's
// strokes draw their own random numbers. Coordinates are points of the
// preview, y pointing down.

#include <cstdint>
#include <string_view>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"

namespace brenlow {

class WexoSprayStore;

// 64-bit xorshift-multiply; values in [0, 1).
class WexoSprayPreviewRandom {
 public:
  explicit WexoSprayPreviewRandom(std::int64_t seed);
  double next();

 private:
  std::uint64_t state_;
};

struct WexoSprayStamp {
  double x = 0, y = 0;
  double radius = 0;
  // Degrees.
  double rotation = 0;
  // The stamp's own opacity times the group's, 0.05 … 1 each.
  double alpha = 1;
};

struct WexoSprayScatter {
  static constexpr int kMinStamps = 8;
  static constexpr int kMaxStamps = 180;

  // The settings the scatter reads, as the store holds them.
  struct Settings {
    double size = 15, density = 20, dot_size = 1, opacity = 1, opacity_var = 0, edge_fade = 0, spread = 90;
    std::string_view shape = "circle", origin = "even", direction = "all", rotate = "off";
    std::int64_t seed = 1;
  };
  static Settings of(const WexoSprayStore& store);

  // The stamps of a `w` × `h` preview, in drawing order; none when the
  // disc's radius min(w, h) / 2 − 3 is 2 or less.
  static std::vector<WexoSprayStamp> stamps(const Settings& settings, double w, double h);
  static int count(double density);
  // The closed outline of one stamp; empty for a circle (drawn as one).
  static std::vector<skiabridge::WexoPoint> outline(std::string_view shape, double cx, double cy, double r,
                                                    double rotation_degrees);
  // Draws the stamps of a `w` × `h` point preview, antialiased, over
  // premultiplied 32-bit ARGB pixels (`scale` pixels per point) in `ink`
  // (0xRRGGBB). False when the pixels cannot be drawn on.
  static bool paint(const Settings& settings, std::uint8_t* pixels, int width_px, int height_px, int stride,
                    double scale, std::uint32_t ink);
};

}  // namespace brenlow
