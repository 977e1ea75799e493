// ImageMagick reads the tip picture of an imported sampled brush back to
// the library's mask bytes: `convert tip.png -alpha extract gray:- | cmp`.
// The same pipe against the inverted mask must differ, so the check can
// tell a flipped polarity. Skipped only without convert.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/swatch-library/WexoABRLibrary.h"
#include "Brenlow/models/swatch-library/brush_library_transfer.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/png_diff.h"

namespace brenlow {
namespace {

// The tip picture as a PNG through cairo: black pixels premultiply to their
// alpha alone, so the file carries the alpha bytes unchanged.
bool write_tip_png(const WexoTipImage& image, const std::filesystem::path& file) {
  const svgscene::cairo::Surface surface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(image.width), static_cast<int>(image.height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::int64_t y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (std::int64_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
      const std::uint32_t a = p[3];
      const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return cairo_surface_write_to_png(surface.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

TEST(BrushTipPngOutsideCheck, imagemagick_reads_an_imported_tips_alpha_as_the_mask) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel opts{defaults, nullptr};
  WexoDivuzBrushesStore store{defaults, &opts};

  // Every byte value once, with the ends and a few steps first, 16 × 16.
  WexoABRBrush grain;
  grain.name = "Grain";
  grain.rows = 16;
  grain.cols = 16;
  std::vector<std::uint8_t> every = {0, 64, 128, 192, 255, 10};
  for (int v = 0; every.size() < 256; ++v)
    if (v != 0 && v != 64 && v != 128 && v != 192 && v != 255 && v != 10) every.push_back(static_cast<std::uint8_t>(v));
  grain.mask = every;
  const std::vector<std::uint8_t> abr = WexoABRLibrary::write({grain});
  ASSERT_TRUE(platform::write_file_atomically(dir / "grain.abr", std::string(abr.begin(), abr.end())));
  importBrushLibrary(store, dir / "grain.abr", std::nullopt);
  ASSERT_EQ(store.customs.size(), 1u) << store.status.value_or("");

  const std::optional<WexoTipImage> image = store.thumbnail(store.customs[0]);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 16);
  ASSERT_EQ(image->height, 16);
  ASSERT_TRUE(write_tip_png(*image, dir / "tip.png"));
  std::vector<std::uint8_t> inverted = every;
  for (std::uint8_t& v : inverted) v = static_cast<std::uint8_t>(255 - v);
  ASSERT_TRUE(platform::write_file_atomically(dir / "mask.gray", std::string(grain.mask.begin(), grain.mask.end())));
  ASSERT_TRUE(platform::write_file_atomically(dir / "inverted.gray", std::string(inverted.begin(), inverted.end())));

  const auto pipe = [&](const char* against) {
    std::string error;
    const bool same = korvi::testing::run_program(
        {"sh", "-c",
         "convert '" + (dir / "tip.png").string() + "' -alpha extract -depth 8 gray:- | cmp - '" +
             (dir / against).string() + "'"},
        {}, &error);
    return same;
  };
  EXPECT_TRUE(pipe("mask.gray")) << "the tip's alpha, read by ImageMagick, is the mask byte for byte";
  EXPECT_FALSE(pipe("inverted.gray")) << "the check tells 255 - v from v";
}

}  // namespace
}  // namespace brenlow
