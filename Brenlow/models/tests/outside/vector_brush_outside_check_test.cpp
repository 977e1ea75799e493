// A path brushed with each of the six vector brush presets, checked from
// outside: the saved text passes xmllint, and rsvg-convert draws it as our
// renderer does. The path has a fill of its own: one-coloured art takes the
// path's fill, or the document's current fill (white here) without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoBrushDef.h"
#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/engine/WexoSkiaBrushCommands.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/png_diff.h"

namespace brenlow {
namespace {

// Every preset takes the same path through one test: a fresh engine loads this one-path document,
// the path is selected by its nid, the brush is applied and the master is serialised. That single
// string then feeds both renderers, written to disk for rsvg-convert and handed over in memory to
// our exporter, so a difference between the pictures comes from drawing and not from the input.
// Ink counts guard the comparison, since two blank pictures would agree perfectly. The
// data-wexo-nid value here has to match the nid the test selects.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"120\"><g id=\"L1\"><title>Layer 1</title>"
    "<path id=\"p\" data-wexo-nid=\"1\" d=\"M 20 60 C 70 10 170 110 220 60\" fill=\"#c02020\" stroke=\"#1040a0\"/>"
    "</g></svg>";

// Pixels of a PNG that are not white (or transparent).
int inked_pixels(const std::filesystem::path& png) {
  const svgscene::cairo::Surface surface(cairo_image_surface_create_from_png(png.c_str()));
  // An unreadable file gives -1, which fails the callers' "more than 100" checks instead of
  // passing for a blank picture.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return -1;
  // Cairo asks for a flush before its pixel memory is read directly.
  cairo_surface_flush(surface.get());
  const int width = cairo_image_surface_get_width(surface.get());
  const int height = cairo_image_surface_get_height(surface.get());
  // The stride is in bytes and may exceed width * 4, so the row offset is added to the byte
  // pointer before the cast.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // RGB24 leaves the top byte of a pixel undefined, so alpha is tested only in the other case.
  const bool opaque = cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_RGB24;
  int inked = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      // White is matched exactly: 0xFFFFFFFE counts as ink, while a pixel with alpha 16 or less
      // counts as blank whatever its colour.
      if ((opaque || (p >> 24) > 16) && (p & 0xFFFFFFu) != 0xFFFFFFu) ++inked;
    }
  }
  return inked;
}

TEST(VectorBrushOutsideCheck, brushed_paths_draw_in_rsvg_convert_as_in_our_renderer) {
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  const bool xmllint = korvi::testing::program_on_path("xmllint");
  // One of the two tools is enough to run; with xmllint alone, each preset stops after the text
  // check.
  if (!rsvg && !xmllint) GTEST_SKIP() << "neither rsvg-convert nor xmllint is installed";
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  WexoBrushesStore store{defaults};
  for (const WexoBrushDef& preset : WexoBrushDef::builtInPresets()) {
    SCOPED_TRACE(preset.id);
    // A new engine per preset means each brush starts from the unbrushed path.
    std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(kDocument));
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids({"1"});
    WexoSkiaBrushCommands commands(engine, &store);
    ASSERT_TRUE(commands.js_apply_brush_to_selection_a(preset));
    const std::string text = master.serializeMaster().value_or("");
    // Without this, an unbrushed path drawn alike by both renderers would pass.
    ASSERT_NE(text.find("wexo-brush-stroke"), std::string::npos);
    const std::filesystem::path svg = dir / (preset.id + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(svg, text));
    std::string error;
    if (xmllint) EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", svg.string()}, {}, &error)) << error;
    if (!rsvg) continue;
    const std::filesystem::path theirs = dir / (preset.id + "_rsvg.png");
    const std::filesystem::path ours = dir / (preset.id + "_ours.png");
    // The white background matches the one our exporter draws on; transparent areas would
    // otherwise differ.
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-b", "white", "-o", theirs.string(), svg.string()}, {},
                                            &error))
        << error;
    const auto png = skiabridge::WexoSkiaExport::pngDataForSVGOnWhite(text, 72, {}, &error);
    ASSERT_TRUE(png.has_value()) << error;
    ASSERT_TRUE(platform::write_file_atomically(
        ours, std::string(reinterpret_cast<const char*>(png->data()), png->size())));
    // Both drew the brush, and the same brush: only anti-aliased edges differ.
    const int inked = inked_pixels(ours);
    EXPECT_GT(inked, 100);
    EXPECT_GT(inked_pixels(theirs), 100);
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(ours, theirs, 1, 48);
    ASSERT_GE(diff.max_channel, 0) << "the two pictures differ in size";
    // The allowance scales with the ink: 2000 inked pixels let 100 differ, in integer division.
    EXPECT_LE(diff.over_noise, inked / 20) << diff.over_noise << " of " << inked << " inked pixels differ";
  }
}

}  // namespace
}  // namespace brenlow
