// The canvas's Color Proof: looks read by their extension in any case,
// refusals that leave no proof, the same file enabled again without a read,
// a profile standing in for the document's own, and what the frame shows.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/WexoCanvasColourProof.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// A 2-point cube that inverts every channel.
constexpr const char* kInvertCube =
    "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class CanvasColourProof : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "invert.CUBE", kInvertCube));
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "broken.cube", "LUT_3D_SIZE 2\n1 1 1\n"));
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "empty.cube", ""));
    const auto* p3 = photodoc::color::standard_rgb_space("Display P3");
    ASSERT_NE(p3, nullptr);
    p3_ = photodoc::color::standard_rgb_profile(*p3);
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "Display P3.ICM", as_text(p3_)));
  }
  std::string at(const char* name) { return (dir_ / name).string(); }

  korvi::testing::TempDir dir_;
  std::vector<std::uint8_t> p3_;
};

TEST_F(CanvasColourProof, looks_load_by_extension_and_failures_leave_no_proof) {
  WexoCanvasColourProof proof;
  std::string error;
  ASSERT_TRUE(proof.setLUTPreviewPath(at("invert.CUBE"), true, &error)) << error;
  EXPECT_TRUE(proof.lutPreviewOn());
  const struct {
    const char* file;
    const char* sentence;  // empty: the reader's own
  } refusals[] = {
      {"missing.cube", "Could not read the Color Proof LUT file."},
      {"empty.cube", "Could not read the Color Proof LUT file."},
      {"broken.cube", ""},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.file);
    ASSERT_TRUE(proof.setLUTPreviewPath(at("invert.CUBE"), true, &error));
    EXPECT_FALSE(proof.setLUTPreviewPath(at(r.file), true, &error));
    EXPECT_FALSE(error.empty());
    if (*r.sentence) {
      EXPECT_EQ(error, r.sentence);
    }
    EXPECT_FALSE(proof.lutPreviewOn()) << "the earlier look is gone too";
    EXPECT_TRUE(proof.lutPreviewPath().empty());
  }
  // An upper-case ICM file is a profile, sampled into a look.
  EXPECT_TRUE(proof.setLUTPreviewPath(at("Display P3.ICM"), true, &error)) << error;
  EXPECT_TRUE(proof.lutPreviewOn());
}

TEST_F(CanvasColourProof, the_same_file_enabled_again_is_not_read_again) {
  WexoCanvasColourProof proof;
  std::string error;
  ASSERT_TRUE(proof.setLUTPreviewPath(at("invert.CUBE"), true, &error));
  ASSERT_TRUE(proof.setLUTPreviewPath(at("invert.CUBE"), false, &error));
  EXPECT_FALSE(proof.lutPreviewOn());
  std::filesystem::remove(dir_ / "invert.CUBE");
  EXPECT_TRUE(proof.setLUTPreviewPath(at("invert.CUBE"), true, &error)) << "kept while off";
  EXPECT_TRUE(proof.lutPreviewOn());
  // An empty path forgets it.
  ASSERT_TRUE(proof.setLUTPreviewPath("", false, &error));
  EXPECT_FALSE(proof.setLUTPreviewPath(at("invert.CUBE"), true, &error));
}

TEST_F(CanvasColourProof, the_frame_shows_the_document_through_the_look_and_the_stand_in_profile) {
  testing::CanvasTestHost host;
  auto canvas = WexoSkiaView::create(&host);
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xC86432, &error)) << error;
  model->bindToSkiaView(canvas);
  auto centre = [&] {
    canvas->renderNow();
    cairo_surface_t* frame = canvas->presentedFrame();
    if (!frame) return std::uint32_t(0);
    return testing::frame_pixel(frame, cairo_image_surface_get_width(frame) / 2,
                                cairo_image_surface_get_height(frame) / 2) &
           0xFFFFFFu;
  };
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
  };
  ASSERT_TRUE(near(centre(), 0xC86432)) << std::hex << centre();
  ASSERT_TRUE(canvas->colourProof().setLUTPreviewPath(at("invert.CUBE"), true, &error)) << error;
  EXPECT_TRUE(near(centre(), 0x379BCD)) << std::hex << centre();
  ASSERT_TRUE(canvas->colourProof().setLUTPreviewPath(at("invert.CUBE"), false, &error));
  EXPECT_TRUE(near(centre(), 0xC86432)) << std::hex << centre();

  // The document's numbers shown as Display P3 ones: what Little CMS makes
  // of them on an sRGB screen.
  canvas->colourProof().setDisplayProfileOverride(p3_);
  photodoc::color::lcms::Profile p3 = photodoc::color::lcms::open_profile(p3_);
  photodoc::color::lcms::Profile srgb = photodoc::color::lcms::make_srgb_profile();
  cmsHTRANSFORM t = cmsCreateTransform(p3.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::uint8_t in[3] = {0xC8, 0x64, 0x32}, out[3] = {};
  cmsDoTransform(t, in, out, 1);
  cmsDeleteTransform(t);
  const std::uint32_t expected = (std::uint32_t(out[0]) << 16) | (std::uint32_t(out[1]) << 8) | out[2];
  EXPECT_TRUE(near(centre(), expected)) << std::hex << centre() << " against " << expected;
  canvas->colourProof().setDisplayProfileOverride({});
  EXPECT_TRUE(near(centre(), 0xC86432)) << std::hex << centre();
  model->unbindFromSkiaView();
  platform::drain_main_queue();
}

}  // namespace
}  // namespace skiabridge
