// A brush set in the brush popover's options paints at that size: a 40 px
// Diameter written through the shared tool options, read by the paint tools
// and painted by the engine's paint session, measures 40 ± 1 px across when
// ImageMagick trims the white around the dab.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/canvas-tools/raster_paint_stroke.h"
#include "SkiaBridge/raster-facade/paint_job.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

TEST(BrushDabOutsideCheck, a_diameter_40_dab_trims_to_40_pixels_in_imagemagick) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  platform::mark_main_thread();
  skiabridge::WexoDivuzModel::initializeClass();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel options{defaults, nullptr};
  struct Case {
    double diameter, hardness;
  };
  for (const Case& c : {Case{40, 100}, Case{40, 50}, Case{13, 100}}) {
    SCOPED_TRACE(testing::Message() << c.diameter << " px at " << c.hardness << " %");
    options.set_brushDiameter(c.diameter);
    options.set_brushHardness(c.hardness);
    std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(100, 100, 72, 3, 1, 0xFFFFFF, &error)) << error;
    photodoc::PaintOptions paint = skiabridge::raster_paint_options("bqbrush", defaults);
    for (std::uint8_t& plane : paint.foreground) plane = 0;
    paint.foreground[3] = 255;
    std::unique_ptr<photodoc::PaintSession> session = model->painting().openSession(paint, &error);
    ASSERT_TRUE(session && session->ready()) << error;
    ASSERT_TRUE(session->begin_stroke(50, 50, 0, false, 1));
    session->commit();

    const photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    const std::filesystem::path file = dir / "dab.pgm";
    {
      std::ofstream out(file, std::ios::binary);
      out << "P5\n100 100\n255\n";
      for (int y = 0; y < 100; ++y) out.write(reinterpret_cast<const char*>(layer.planes[0].row(y)), 100);
    }
    std::string size;
    // Any pixel the dab touched at all counts: trim only pure white.
    ASSERT_TRUE(korvi::testing::run_program_output({"convert", file.string(), "-trim", "-format", "%w %h", "info:"},
                                                   &size, {}, &error))
        << error;
    int width = 0, height = 0;
    std::istringstream(size) >> width >> height;
    EXPECT_NEAR(width, c.diameter, 1) << size;
    EXPECT_NEAR(height, c.diameter, 1) << size;
  }
}

}  // namespace
}  // namespace brenlow
