// The canvas's live recolour: the selection drawn with its colours shifted
// while the document stays as it was, replaced by each new preview and gone
// when cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_recolor_preview.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

namespace {

// Both rects have the same fill and differ only in opacity and in an x offset of 100. The points
// (20, 42) and (120, 42) therefore fall at the same place in each, 12 units below the centre at y
// 30, where the selection's mark would hide the fill.
constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
    "<rect data-wexo-nid='1' id='a' x='10' y='10' width='40' height='40' fill='#f00'/>"
    "<rect data-wexo-nid='2' id='b' x='110' y='10' width='40' height='40' fill='#f00' fill-opacity='0.5'/>"
    "</g></svg>";

struct Canvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  Canvas() {
    model.loadMasterSVG(kArt);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
  }
  // The view lets go of the model while both are still alive. Members are destroyed in reverse
  // order, so the view goes first, then the model, then the host.
  ~Canvas() { view->setMasterModel(nullptr); }
  // The drawn colour at a world point after the posted frame ran (away
  // from the selection's centre mark).
  std::uint32_t pixel(double x, double y) {
    platform::drain_main_queue();
    view->renderNow();
    // The camera matrix maps world units to the frame's pixels. x and y are by-value parameters,
    // so they are transformed in place without touching the caller's values, and the casts then
    // drop the fraction.
    const cairo_matrix_t m = view->cameraMatrix();
    cairo_matrix_transform_point(&m, &x, &y);
    return testing::frame_pixel(view->presentedFrame(), static_cast<int>(x), static_cast<int>(y));
  }
};

}  // namespace

TEST(CanvasRecolorPreview, one_colour_shifts_in_hue_saturation_and_lightness_and_keeps_its_alpha) {
  struct Case {
    const char* what;
    std::uint32_t in;
    svgscene::AdjustParams amounts;
    std::uint32_t out;
  };
  // Colours are 0xAARRGGBB. A hue of 480 is 360 + 120, so it must give the same green as 120. Pure
  // red has a lightness of one half, so without saturation each channel is 127.5, which rounds to
  // 128, or 0x80. In the last row the colour channels still turn white although the alpha is 0.
  const Case cases[] = {
      {"no shift", 0xFF123456u, {0, 0, 0}, 0xFF123456u},
      {"a third of a turn makes red green", 0xFFFF0000u, {120, 0, 0}, 0xFF00FF00u},
      {"a turn past 360 wraps", 0xFFFF0000u, {480, 0, 0}, 0xFF00FF00u},
      {"saturation -100 greys, halves away from zero", 0xFFFF0000u, {0, -100, 0}, 0xFF808080u},
      {"lightness +100 is white with the input's alpha", 0x40FF0000u, {0, 0, 100}, 0x40FFFFFFu},
      {"lightness -100 is black", 0xFF3366CCu, {0, 0, -100}, 0xFF000000u},
      {"a fully transparent colour stays transparent", 0x00FF0000u, {0, 0, 100}, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wexo_recolor_color_fn(c.in, c.amounts), c.out);
  }
}

TEST(CanvasRecolorPreview, the_selection_is_drawn_recoloured_until_cleared_and_the_document_stays) {
  Canvas c;
  WexoSkiaView& v = *c.view;
  // The preview is declared after the canvas, so it is destroyed before the view it was built on.
  WexoCanvasRecolorPreview preview(v);
  const std::string before = *c.model.serializeMaster();
  const std::string label = c.model.undoLabel();
  ASSERT_EQ(c.pixel(20, 42), 0xFFFF0000u);
  // This blended colour is kept as a reference and not spelled out, so the test does not depend on
  // how the half opacity rounds.
  const std::uint32_t other = c.pixel(120, 42);

  v.applySelectionNids({"1"});
  EXPECT_TRUE(preview.setRecolorPreviewHue(120, 0, 0));
  EXPECT_TRUE(preview.showing());
  EXPECT_EQ(c.pixel(20, 42), 0xFF00FF00u) << "drawn green";
  EXPECT_EQ(c.pixel(120, 42), other) << "objects outside the selection keep their colours";
  EXPECT_EQ(*c.model.serializeMaster(), before) << "the document is not changed";
  EXPECT_EQ(c.model.undoLabel(), label);

  // A new preview replaces the mapping and the set.
  v.applySelectionNids({"2"});
  EXPECT_TRUE(preview.setRecolorPreviewHue(240, 0, 0));
  EXPECT_EQ(c.pixel(20, 42), 0xFFFF0000u) << "a's preview went with the old set";
  const std::uint32_t blue = c.pixel(120, 42);
  EXPECT_EQ(blue & 0xFFu, 0xFFu) << "half-transparent red over white turns blue";
  // Under half-transparent red, the green channel holds only what the white page lets through.
  // Once the fill is blue, the red channel plays that part, so equal values mean the opacity did
  // not change.
  EXPECT_EQ((blue >> 16) & 0xFFu, (other >> 8) & 0xFFu) << "and keeps its opacity";

  preview.clearRecolorPreview();
  EXPECT_FALSE(preview.showing());
  EXPECT_EQ(c.pixel(120, 42), other);
  EXPECT_EQ(*c.model.serializeMaster(), before);
}

TEST(CanvasRecolorPreview, nothing_selected_or_no_scene_shows_no_preview) {
  Canvas c;
  WexoSkiaView& v = *c.view;
  WexoCanvasRecolorPreview preview(v);
  v.applySelectionNids({"1"});
  ASSERT_TRUE(preview.setRecolorPreviewHue(120, 0, 0));
  ASSERT_EQ(c.pixel(20, 42), 0xFF00FF00u);
  v.applySelectionNids({});
  // The refused call must also drop the green preview from before, so the rect reads red again
  // before any explicit clear.
  EXPECT_FALSE(preview.setRecolorPreviewHue(240, 0, 0));
  EXPECT_FALSE(preview.showing()) << "an empty selection ends the earlier preview";
  EXPECT_EQ(c.pixel(20, 42), 0xFFFF0000u);
  preview.clearRecolorPreview();
  EXPECT_FALSE(preview.showing()) << "clearing twice is harmless";

  v.applySelectionNids({"1"});
  // The rect is selected again first, since an empty selection would make the call return false
  // whatever the amounts. Here it returns true, and the unusable amounts leave the red as it is.
  EXPECT_TRUE(preview.setRecolorPreviewHue(NAN, INFINITY, 0));
  EXPECT_EQ(c.pixel(20, 42), 0xFFFF0000u) << "amounts that are no numbers shift nothing";

  testing::CanvasTestHost host;
  // This view is never given a master model, so it has no scene to recolour.
  std::shared_ptr<WexoSkiaView> bare = WexoSkiaView::create(&host);
  WexoCanvasRecolorPreview none(*bare);
  EXPECT_FALSE(none.setRecolorPreviewHue(120, 0, 0)) << "no scene renderer";
  none.clearRecolorPreview();
  EXPECT_FALSE(none.showing());
}

}  // namespace skiabridge
