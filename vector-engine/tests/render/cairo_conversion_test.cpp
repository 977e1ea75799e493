#include "vector-engine/geometry/cairo_conversion.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/render/cairo_objects.h"

namespace svgscene {
namespace {

// "M x y", "L x y", "C x y x y x y", "Z" with rounded numbers.
std::string dump(const cairo_path_t& path) {
  std::string out;
  for (int i = 0; i < path.num_data; i += path.data[i].header.length) {
    const cairo_path_data_t* d = &path.data[i];
    static const char* kLetters[] = {"M", "L", "C", "Z"};
    if (!out.empty()) out += ' ';
    out += kLetters[d->header.type];
    for (int k = 1; k < d->header.length; ++k) {
      for (double v : {d[k].point.x, d[k].point.y}) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", std::round(v * 1000) / 1000 + 0.0);
        out += buf;
      }
    }
  }
  return out;
}

TEST(CairoConversion, matrix_keeps_the_svg_order) {
  const cairo_matrix_t m = to_cairo_matrix(Mat3{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(m.xx, 1);
  EXPECT_EQ(m.yx, 2);
  EXPECT_EQ(m.xy, 3);
  EXPECT_EQ(m.yy, 4);
  EXPECT_EQ(m.x0, 5);
  EXPECT_EQ(m.y0, 6);
  double x = 1, y = 1;
  cairo_matrix_transform_point(&m, &x, &y);
  EXPECT_EQ(x, 1 + 3 + 5);
  EXPECT_EQ(y, 2 + 4 + 6);
}

TEST(CairoConversion, segments_become_cairo_operations) {
  struct Case {
    const char* d;
    const char* cairo;
  } cases[] = {
      {"", ""},
      {"M1 2 L3 4 Z", "M 1 2 L 3 4 Z"},
      {"M0 0 Q3 3 6 0", "M 0 0 C 2 2 4 2 6 0"},
      {"M0 0 C1 2 3 4 5 6", "M 0 0 C 1 2 3 4 5 6"},
      {"M0 0 A0 5 0 0 1 10 0", "M 0 0 L 10 0"},     // zero radius: a line
      {"M4 4 A5 5 0 0 1 4 4", "M 4 4 L 4 4"},       // ends where it starts: a dot for round caps
      {"M0 0 A5 5 0 0 1 10 0", "M 0 0 C 0 -2.761 2.239 -5 5 -5 C 7.761 -5 10 -2.761 10 0"},
  };
  for (const auto& c : cases) {
    const CairoPath path = to_cairo_path(parse_path_data(c.d), CAIRO_FILL_RULE_EVEN_ODD);
    EXPECT_EQ(path.fill, CAIRO_FILL_RULE_EVEN_ODD);
    EXPECT_EQ(dump(path.view()), c.cairo) << c.d;
  }
  // Segments without a move (path data never reads so) start at the origin.
  PathData no_move;
  PathSegment line;
  line.kind = SegmentKind::line;
  line.p0 = {5, 5};
  no_move.segments.push_back(line);
  EXPECT_EQ(dump(to_cairo_path(no_move, CAIRO_FILL_RULE_WINDING).view()), "M 0 0 L 5 5");
}

TEST(CairoConversion, appended_path_matches_the_built_one_and_fills) {
  const PathData data = parse_path_data("M2 10 A8 8 0 1 1 18 10 A8 8 0 1 1 2 10 Z M8 8 h4 v4 h-4 z");
  const cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
  const cairo::Context context(cairo_create(owned.get()));
  cairo_surface_t* surface = owned.get();
  cairo_t* cr = context.get();
  append_cairo_path(cr, data);
  cairo_path_t* copied = cairo_copy_path(cr);
  const CairoPath built = to_cairo_path(data, CAIRO_FILL_RULE_EVEN_ODD);
  // Cairo follows a close with a move to the subpath start, which a later
  // move replaces.
  const std::string expected = dump(built.view()) + " M 8 8";
  EXPECT_EQ(dump(*copied), expected);
  cairo_path_destroy(copied);

  cairo_new_path(cr);
  const CairoPath again = to_cairo_path(data, CAIRO_FILL_RULE_EVEN_ODD);
  const cairo_path_t view = again.view();
  cairo_append_path(cr, &view);
  cairo_set_fill_rule(cr, again.fill);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  EXPECT_EQ(px[5 * stride + 10], 0xffff0000u);   // inside the circle
  EXPECT_EQ(px[10 * stride + 10], 0u);           // the even-odd hole
  EXPECT_EQ(px[0], 0u);                          // outside
}

}  // namespace
}  // namespace svgscene
