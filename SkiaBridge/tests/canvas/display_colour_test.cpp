// Colours on the canvas of files other programs wrote: a translucent image
// carrying an sRGB profile must look like the same image without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// Renders two PNGs with the same pixels, one of them tagged with an sRGB profile, and compares the
// resulting frames channel by channel. A Python script writes both files; frame_of loads one into
// a new model, binds the model to a canvas on this host and copies out the presented frame. The
// host answers size, scale and visibility with constants, so both renders run under the same
// conditions and the profile is the only intended difference.
class Host : public WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 160; }
  double hostBoundsHeight() const override { return 100; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

// PIL with its everyday settings: RGBA PNG, once with the sRGB profile of
// its colour module embedded, once without.
constexpr const char* kMakeImages = R"(
import sys
import numpy as np
from PIL import Image, ImageCms
h, w = 40, 64
a = np.zeros((h, w, 4), np.uint8)
a[:, :32] = (0, 255, 0, 77)
a[:, 32:] = (255, 0, 0, 128)
yy, xx = np.mgrid[0:h, 0:w]
d = np.sqrt((xx - 32.0) ** 2 + (yy - 20.0) ** 2)
rim = (d < 18) & (d > 8)
a[rim] = (30, 90, 220, 0)
a[rim, 3] = np.clip((18 - d[rim]) * 25, 1, 255).astype(np.uint8)
img = Image.fromarray(a, 'RGBA')
img.save(sys.argv[1] + '/tagged.png', icc_profile=ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes())
img.save(sys.argv[1] + '/plain.png')
)";

// The frame the canvas shows for `file`, as native ARGB32 words.
std::vector<std::uint32_t> frame_of(const std::string& file, bool* tagged) {
  std::string bytes;
  // An early return here or after a failed open leaves *tagged unwritten, so the caller's starting
  // value stands.
  if (!platform::read_file(file, &bytes)) return {};
  Host host;
  auto canvas = WexoSkiaView::create(&host);
  auto model = WexoDivuzModel::create();
  std::string error;
  if (!model->files().openImageData(bytes, "picture.png", false, &error)) {
    ADD_FAILURE() << file << ": " << error;
    return {};
  }
  *tagged = !model->divuzDocument()->icc_profile.empty();
  model->bindToSkiaView(canvas);
  canvas->renderNow();
  cairo_surface_t* frame = canvas->presentedFrame();
  std::vector<std::uint32_t> pixels;
  if (frame) {
    // Cairo needs a flush before its pixels are read directly, or pending drawing could be missed.
    cairo_surface_flush(frame);
    for (int y = 0; y < cairo_image_surface_get_height(frame); ++y) {
      // The stride counts bytes and may exceed width * 4, so the row offset is applied before the
      // cast to 32-bit words; the copy drops any padding.
      const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(frame) +
                                                              y * cairo_image_surface_get_stride(frame));
      pixels.insert(pixels.end(), row, row + cairo_image_surface_get_width(frame));
    }
  }
  // Unbinding and draining happen while host, canvas and model are all still in scope.
  model->unbindFromSkiaView();
  platform::drain_main_queue();
  return pixels;
}

TEST(DisplayColour, a_translucent_png_with_an_srgb_profile_looks_like_its_untagged_twin) {
  korvi::testing::TempDir dir;
  if (!korvi::testing::python_imports("PIL, numpy"))
    GTEST_SKIP() << "/usr/bin/python3 with PIL and numpy (python3-pil, python3-numpy) is not installed";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/python3", "-c", kMakeImages, dir.path().string()}, {}, &error))
      << error;
  // Each flag starts at the value its assertion below rejects, so a frame_of that gives up early
  // cannot pass unnoticed.
  bool tagged = false, plain_tagged = true;
  const std::vector<std::uint32_t> with_profile = frame_of((dir / "tagged.png").string(), &tagged);
  const std::vector<std::uint32_t> without = frame_of((dir / "plain.png").string(), &plain_tagged);
  ASSERT_TRUE(tagged) << "the profile reaches the document";
  ASSERT_FALSE(plain_tagged);
  ASSERT_EQ(with_profile.size(), without.size());
  // Two empty frames would have equal sizes and leave the loop nothing to compare; this also keeps
  // index 0 valid for the message below.
  ASSERT_FALSE(with_profile.empty());
  int worst = 0;
  std::size_t where = 0;
  for (std::size_t i = 0; i < with_profile.size(); ++i) {
    for (int shift : {0, 8, 16, 24}) {
      const int a = static_cast<int>((with_profile[i] >> shift) & 0xFF);
      const int b = static_cast<int>((without[i] >> shift) & 0xFF);
      // The strict comparison keeps the first pixel that reaches the largest difference.
      if (std::abs(a - b) > worst) {
        worst = std::abs(a - b);
        where = i;
      }
    }
  }
  EXPECT_LE(worst, 2) << "pixel " << where << " of the frame: " << std::hex << with_profile[where] << " against "
                      << without[where];
}

}  // namespace

}  // namespace skiabridge
