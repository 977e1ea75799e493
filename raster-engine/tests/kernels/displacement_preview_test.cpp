/*
 * Tests two renderers that move the pixels of a straight-alpha RGBA picture along a displacement
 * field and write premultiplied bytes, one in picture pixels and one in a zoomed and panned view.
 * Picture supplies the source and the bytes expected when nothing moves, and render runs the
 * picture renderer into a buffer prefilled with 0xAB, so untouched bytes stand out. The view
 * renderer is judged against the picture renderer, and a field given by rows against the same
 * field given by points.
 */
#include "raster-engine/kernels/displacement_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace photodoc::preview {
namespace {

// Straight RGBA with a few transparent and half-transparent pixels.
struct Picture {
  std::int32_t cols, rows;
  std::vector<std::uint8_t> bytes;
  Picture(std::int32_t c, std::int32_t r) : cols(c), rows(r), bytes(static_cast<std::size_t>(4 * c * r)) {
    for (std::int32_t y = 0; y < r; ++y)
      for (std::int32_t x = 0; x < c; ++x) {
        std::uint8_t* p = &bytes[static_cast<std::size_t>(4 * (y * c + x))];
        p[0] = static_cast<std::uint8_t>(10 * x + 3);
        p[1] = static_cast<std::uint8_t>(20 * y + 1);
        p[2] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
        // The test for 5 comes before the test for 3, so x + y = 15 gives alpha 0, while 3 gives
        // 128 and 1 gives 255.
        p[3] = static_cast<std::uint8_t>((x + y) % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 128 : 255);
      }
  }
  // Borrows bytes, so the Picture must outlive the view. The last value is the row stride in
  // bytes.
  RgbaPicture view() const { return {bytes.data(), cols, rows, 4 * cols}; }
  // The premultiplied bytes the renderer writes for an undisplaced pixel.
  std::vector<std::uint8_t> premultiplied() const {
    std::vector<std::uint8_t> out(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); k += 4) {
      const float a = bytes[k + 3] / 255.0f;
      // The bytes are compared exactly, so the float steps and the rounding count. At x = 1, y = 2
      // the first channel is 13 and alpha is 128: 13 * 128 / 255 = 6.53, plus 0.5 is 7.03, stored
      // as 7.
      for (int c = 0; c < 3; ++c)
        out[k + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>((bytes[k + 3] == 0 ? 0 : bytes[k + static_cast<std::size_t>(c)] / 255.0f * a) * 255 + 0.5f);
      out[k + 3] = bytes[k + 3];
    }
    return out;
  }
};

// The rectangle is given as top, left, bottom, right. An empty one, the default, stands for the
// whole picture, so this helper cannot ask for an empty area.
std::vector<std::uint8_t> render(const Picture& p, const DisplacementField& field, const DisplacementParams& params,
                                 IRect visible = {}) {
  if (visible.empty()) visible = {0, 0, p.rows, p.cols};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(4 * visible.width() * visible.height()), 0xAB);
  std::string error;
  EXPECT_TRUE(render_displacement(p.view(), field, params, visible, out.data(), 4 * visible.width(), &error)) << error;
  return out;
}

DisplacementField constant(float dx, float dy) {
  return [dx, dy](float, float, float* x, float* y) {
    *x = dx;
    *y = dy;
  };
}

TEST(DisplacementPreview, a_zero_field_reproduces_the_picture_under_every_sampling_and_edge) {
  const Picture p(13, 9);
  const std::vector<std::uint8_t> expected = p.premultiplied();
  for (const PreviewSampling s : {PreviewSampling::nearest, PreviewSampling::bilinear, PreviewSampling::bicubic})
    for (const PreviewEdge e : {PreviewEdge::repeat, PreviewEdge::wrap, PreviewEdge::transparent}) {
      DisplacementParams params;
      params.sampling = s;
      params.edge = e;
      EXPECT_EQ(render(p, constant(0, 0), params), expected) << static_cast<int>(s) << "/" << static_cast<int>(e);
    }
}

TEST(DisplacementPreview, edges_repeat_wrap_or_go_transparent) {
  const Picture p(13, 9);
  const std::vector<std::uint8_t> straight = p.premultiplied();
  const auto pixel = [&](const std::vector<std::uint8_t>& img, int x, int y) {
    return std::vector<std::uint8_t>(img.begin() + 4 * (y * p.cols + x), img.begin() + 4 * (y * p.cols + x) + 4);
  };
  DisplacementParams params;
  params.sampling = PreviewSampling::nearest;
  params.edge = PreviewEdge::repeat;
  // Column 7 would read column 7 - 40 = -33, which repeat clamps to column 0.
  const std::vector<std::uint8_t> repeated = render(p, constant(-40, 0), params);
  for (int y = 0; y < p.rows; ++y) EXPECT_EQ(pixel(repeated, 7, y), pixel(straight, 0, y));
  params.edge = PreviewEdge::wrap;
  EXPECT_EQ(render(p, constant(static_cast<float>(p.cols), 0), params), straight);
  // Pixel (1, 8) reads (1 - 3, 8 + 2) = (-2, 10); adding 13 columns and taking off 9 rows gives
  // (11, 1).
  EXPECT_EQ(pixel(render(p, constant(-3, 2), params), 1, 8), pixel(straight, 11, 1));
  params.edge = PreviewEdge::transparent;
  params.sampling = PreviewSampling::bilinear;
  const std::vector<std::uint8_t> gone = render(p, constant(0, 100), params);
  EXPECT_EQ(gone, std::vector<std::uint8_t>(gone.size(), 0));
  params.outside = {255, 0, 0, 255};
  EXPECT_EQ(pixel(render(p, constant(0, 100), params), 3, 3), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST(DisplacementPreview, bilinear_and_bicubic_reproduce_a_ramp_and_scale_applies) {
  Picture p(16, 4);
  for (std::size_t k = 0; k < p.bytes.size(); k += 4) {
    p.bytes[k] = static_cast<std::uint8_t>(8 * ((k / 4) % 16));
    p.bytes[k + 3] = 255;
  }
  for (const PreviewSampling s : {PreviewSampling::bilinear, PreviewSampling::bicubic}) {
    DisplacementParams params;
    params.sampling = s;
    params.scale = 0.5f;
    const std::vector<std::uint8_t> out = render(p, constant(3, 0), params);  // half a step of 3 px
    // Column x reads x + 1.5, and 8 * (x + 1.5) = 8 * x + 12. For x = 2 to 11 the four bicubic
    // taps stay within columns 2 to 14 of 16, so the edge rule cannot bend the ramp.
    for (int x = 2; x < 12; ++x) EXPECT_EQ(out[static_cast<std::size_t>(4 * x)], 8 * x + 12) << x;
  }
  const std::array<float, 4> w = cubic_weights(0.3f);
  EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-6);
}

TEST(DisplacementPreview, keep_alpha_holds_transparent_pixels_and_only_the_visible_rect_is_written) {
  const Picture p(13, 9);
  DisplacementParams params;
  params.keep_alpha = 1;
  params.sampling = PreviewSampling::nearest;
  // Pixel (0, 0) has alpha 0 while its right neighbour, the one sampled here, has 255, so a 0 in
  // the output has to come from keep_alpha.
  const std::vector<std::uint8_t> out = render(p, constant(1, 0), params);
  for (std::size_t k = 0; k < out.size(); k += 4)
    if (p.bytes[k + 3] == 0) EXPECT_EQ(out[k + 3], 0) << k / 4;
  const IRect visible{2, 3, 6, 20};  // runs off the picture's right edge
  const std::vector<std::uint8_t> part = render(p, constant(0, 0), {}, visible);
  const std::vector<std::uint8_t> whole = p.premultiplied();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 17; ++x)
      for (int c = 0; c < 4; ++c) {
        const std::uint8_t got = part[static_cast<std::size_t>(4 * (y * 17 + x) + c)];
        // Columns 3 to 19 are asked for and the picture ends at column 12, so x = 0 to 9 is
        // compared and x = 10 to 16 must still hold the fill.
        if (x + 3 < p.cols) EXPECT_EQ(got, whole[static_cast<std::size_t>(4 * ((y + 2) * p.cols + x + 3) + c)]);
        else EXPECT_EQ(got, 0xAB) << "outside the picture is left alone";
      }
  std::string error;
  std::vector<std::uint8_t> small(4);
  EXPECT_FALSE(render_displacement(p.view(), {}, {}, {0, 0, 9, 13}, small.data(), 4, &error));
  EXPECT_FALSE(render_displacement({}, {}, {}, {0, 0, 9, 13}, small.data(), 52, &error));
  EXPECT_FALSE(render_displacement(p.view(), {}, {}, {20, 20, 30, 30}, small.data(), 52, &error));
}

TEST(DisplacementPreview, the_view_render_samples_the_warp_once_per_view_pixel) {
  const Picture p(13, 9);
  const float fx = 1.25f, fy = -0.5f;
  struct Case {
    double zoom, pan_x, pan_y;
    IRect view;
  };
  // Zoomed in, one to one with the picture moved, zoomed out; each runs off the picture.
  for (const Case& k : {Case{2.5, 3, -4, {0, 0, 24, 36}}, Case{1, -2, 1, {0, 0, 11, 14}}, Case{0.5, 1, 0, {1, 0, 7, 9}}}) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(4 * k.view.width() * k.view.height()), 0xAB);
    std::string error;
    ASSERT_TRUE(render_displacement_view(p.view(), constant(fx, fy), {}, {k.zoom, k.pan_x, k.pan_y}, k.view, out.data(),
                                         4 * k.view.width(), &error))
        << error;
    int inside = 0;
    for (std::int32_t r = k.view.top; r < k.view.bottom; ++r)
      for (std::int32_t c = k.view.left; c < k.view.right; ++c) {
        const std::uint8_t* got = &out[static_cast<std::size_t>(4 * ((r - k.view.top) * k.view.width() + c - k.view.left))];
        // A view pixel's centre goes back to picture space by taking off the pan and dividing by
        // the zoom. At zoom 2.5 and pan 3, column 0 gives -2.5 / 2.5 = -1, off the picture, and
        // column 3 gives 0.5 / 2.5 = 0.2, inside picture column 0.
        const double px = (c + 0.5 - k.pan_x) / k.zoom, py = (r + 0.5 - k.pan_y) / k.zoom;
        if (px < 0 || py < 0 || px >= p.cols || py >= p.rows) {
          EXPECT_EQ(got[0] | got[1] | got[2] | got[3], 0) << "off the picture is transparent";
          continue;
        }
        ++inside;
        // The picture renderer reads the same point from the pixel holding it.
        const auto col = static_cast<std::int32_t>(px), row = static_cast<std::int32_t>(py);
        // The picture renderer starts from pixel centres, so the distance from the centre is
        // folded into the field. For px = 0.2, ox is -0.3 and the field becomes 0.95, which reads
        // 0.5 + 0.95 = 1.45, the same point as 0.2 + 1.25.
        const float ox = static_cast<float>(px - (col + 0.5)), oy = static_cast<float>(py - (row + 0.5));
        const std::vector<std::uint8_t> ref = render(p, constant(fx + ox, fy + oy), {}, {row, col, row + 1, col + 1});
        for (int q = 0; q < 4; ++q) EXPECT_NEAR(got[q], ref[static_cast<std::size_t>(q)], 1) << c << "," << r << " zoom " << k.zoom;
      }
    // Without this, a case lying entirely off the picture would pass with no colour compared.
    EXPECT_GT(inside, 0);
  }
  std::vector<std::uint8_t> small(64);
  std::string error;
  EXPECT_FALSE(render_displacement_view(p.view(), {}, {}, {0, 0, 0}, {0, 0, 2, 2}, small.data(), 8, &error));
  EXPECT_FALSE(render_displacement_view(p.view(), {}, {}, {1, 0, 0}, {0, 0, 2, 2}, small.data(), 4, &error));
}

TEST(DisplacementPreview, a_field_given_row_by_row_renders_what_it_gives_point_by_point) {
  // Rows wider than the renderer's runs, views running off the picture on
  // either side and a field that is not a number in places.
  const Picture p(300, 21);
  // dx is not a number for x from 41 up to 42 and at further multiples of 41, while dy stays
  // finite. The checks below compare output bytes, so a NaN's inequality with itself does not
  // upset them.
  const auto at = [](float x, float y, float* dx, float* dy) {
    *dx = 2.5f * std::sin(x * 0.05f) + (static_cast<int>(x) % 41 == 0 ? std::nanf("") : 0.0f);
    *dy = -1.75f * std::cos(y * 0.3f + x * 0.01f);
  };
  const DisplacementField points = at;
  const DisplacementField rows = DisplacementField::of_rows(
      [&at](const float* xs, std::int32_t count, float y, float* dx, float* dy) {
        // The count may cover a piece of a row, so positions come from xs and not from the index.
        for (std::int32_t j = 0; j < count; ++j) at(xs[j], y, &dx[j], &dy[j]);
      });
  for (const IRect& visible : {IRect{0, 0, 21, 300}, IRect{3, 7, 19, 299}}) {
    EXPECT_EQ(render(p, rows, {}, visible), render(p, points, {}, visible));
  }
  struct Case {
    double zoom, pan_x, pan_y;
    IRect view;
  };
  // At zoom 1 and pan 30 the picture covers view columns 30 to 329 of 400, so the drawn stretch
  // starts and stops inside a row.
  for (const Case& k : {Case{2.5, -40, 3, {0, 0, 60, 700}}, Case{1, 30, -2, {0, 0, 25, 400}}, Case{0.5, 9, 1, {2, 3, 14, 170}}}) {
    const auto view = [&](const DisplacementField& field) {
      std::vector<std::uint8_t> out(static_cast<std::size_t>(4 * k.view.width() * k.view.height()), 0xAB);
      std::string error;
      EXPECT_TRUE(render_displacement_view(p.view(), field, {}, {k.zoom, k.pan_x, k.pan_y}, k.view, out.data(),
                                           4 * k.view.width(), &error))
          << error;
      return out;
    };
    EXPECT_EQ(view(rows), view(points)) << "zoom " << k.zoom;
  }
}

}  // namespace
}  // namespace photodoc::preview
