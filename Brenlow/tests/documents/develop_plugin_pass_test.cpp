// The headless develop's plug-in pass, whose hook the launch sets: the
// plug-in renders over the developed pixels through the raster facade's
// OpenFX host, and one that is not installed leaves them as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "platform/atomic_file.h"
#include "raster-formats/encode/png_encoder.h"
#include "raw/develop/develop_renderer.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace raw = korvi::raw;

// A picture whose channels differ, mid-tones only, so an inversion shows.
std::string ramp_png(int width, int height) {
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = pixels.data() + (std::size_t(y) * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(60 + x * 4);
      p[1] = static_cast<std::uint8_t>(80 + y * 4);
      p[2] = 120;
      p[3] = 255;
    }
  std::vector<std::uint8_t> encoded;
  EXPECT_TRUE(photodoc::encode_png(pixels.data(), height, width, 4, std::uint32_t(width) * 4, photodoc::PngOptions{},
                                   &encoded));
  return std::string(encoded.begin(), encoded.end());
}

TEST(DevelopPluginPass, the_launch_routes_the_headless_develop_through_the_openfx_host) {
  ensure_qt_test_application();
  OfxBundleFolder plugins;
  plugins.add_plugin("Inverter", "Inverter");
  wexoofx::scan_plugins();
  std::unique_ptr<AppDelegate> delegate = quiet_test_delegate();

  korvi::testing::TempDir dir;
  const std::filesystem::path picture = dir.path() / "ramp.png";
  ASSERT_TRUE(platform::write_file_atomically(picture, ramp_png(32, 24)));
  raw::HeskThumbnailRequest request;
  request.path = picture.string();
  request.longEdge = 32;
  const std::shared_ptr<raw::HeskThumbnail> plain = raw::HeskRawDevelopRenderer::newDevelopedThumbnail(request);
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->bitsPerSample, 8);

  request.ofxPlugin = "org.korvi.test.Inverter";
  request.ofxParams = "{}";
  const std::shared_ptr<raw::HeskThumbnail> inverted = raw::HeskRawDevelopRenderer::newDevelopedThumbnail(request);
  ASSERT_TRUE(inverted);
  ASSERT_EQ(inverted->bytes.size(), plain->bytes.size());
  int far = 0;
  for (std::size_t i = 0; i < plain->bytes.size(); ++i) {
    if (i % 4 == 3) continue;
    if (std::abs(int(inverted->bytes[i]) - (255 - int(plain->bytes[i]))) > 3) ++far;
  }
  EXPECT_EQ(far, 0) << "the plug-in's inversion did not reach the developed pixels";

  // Parameters that are not JSON are taken as none; a plug-in that is not
  // installed costs a log line and leaves the develop as it was.
  request.ofxParams = "not json";
  EXPECT_TRUE(raw::HeskRawDevelopRenderer::newDevelopedThumbnail(request));
  request.ofxPlugin = "org.korvi.test.Missing";
  const std::shared_ptr<raw::HeskThumbnail> missing = raw::HeskRawDevelopRenderer::newDevelopedThumbnail(request);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->bytes, plain->bytes);
}

}  // namespace
}  // namespace brenlow
