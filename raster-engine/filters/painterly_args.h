#pragma once

// The option records of the four painterly filters (Oil Paint, Cartoon,
// Line Art, Watercolor) and the readers that fill them from a filter's
// arguments: every field read by catalogue key, converted and clamped; a
// reader never fails and overwrites every field.

#include <cstdint>

#include "raster-engine/filters/filter_catalog.h"

namespace photodoc::fast {

struct OilPaintOptions {
  double stylization = 5;
  double cleanliness = 5;
  double scale = 1;
  double bristle_detail = 5;
  double lighting_angle = 0;  // degrees
  double shine = 0;
  std::uint32_t seed = 1;
};

struct CartoonOptions {
  double smoothing = 5;
  std::int32_t levels = 8;
  double softness = 40;       // percent
  double edge_strength = 70;  // percent
  double edge_width = 1;      // pixels
};

// Line Art's difference of Gaussians.
struct XDoGOptions {
  std::int32_t style = 0;  // 0 Line Art, 1 Soft, 2 Pencil Sketch, 3 Woodcut
  double sigma = 1;        // pixels
  double k = 1.6;          // ratio of the two Gaussian scales
  double sharpness = 20;
  double threshold = 0;  // levels / 255
  double phi = 10;
  double tone = 0;  // percent
};

struct WatercolorOptions {
  double smoothing = 4;
  double wobble = 4;         // pixels
  double wobble_scale = 40;  // pixels
  double edge_darkening = 50;  // percent
  double granulation = 40;     // percent
  double paper_scale = 12;     // pixels
  std::uint32_t seed = 1;
};

}  // namespace photodoc::fast

namespace photodoc::filters {

fast::OilPaintOptions oil_paint_args(const FilterSpec& spec, const FilterArgs& args);
fast::CartoonOptions cartoon_args(const FilterSpec& spec, const FilterArgs& args);
fast::XDoGOptions line_art_args(const FilterSpec& spec, const FilterArgs& args);
fast::WatercolorOptions watercolor_args(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters
