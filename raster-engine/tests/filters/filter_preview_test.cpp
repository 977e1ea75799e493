/*
 * Compares a filter preview of one rect with the samples that applying the same filter leaves
 * there, and checks that previewing leaves the layer and the undo history as they were. Each case
 * builds two equal scenes and prepares them by the same steps: one goes through preview_into, the
 * other through apply_filter, and the planes are then compared sample by sample. The remaining
 * tests cover how the requested rect is cut, what a refused request leaves behind, and a selection
 * that lies outside the rect. Rects are written top, left, bottom, right.
 */
#include "raster-engine/filters/filter_preview.h"

#include <gtest/gtest.h>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::bytes_of;
using testing::FilterScene;
using testing::LayerBytes;
using testing::sample_at;

// The value channel makes no selection: it adds an alpha channel to the document and names it in
// the filter's arguments.
enum class Selecting { none, rect, feathered, channel };

// A radius of 0 keeps the filter's default arguments. The rect is what the preview is asked for
// and may reach past the 40 x 56 scene.
struct Case {
  const char* name;
  const char* filter;
  double radius;
  int depth;
  bool transparent;
  Selecting selecting;
  IRect rect;
};

// Changes both the scene and the arguments, so it has to run once for each of the two scenes with
// the same case; otherwise they would no longer be comparable.
void prepare(FilterScene& scene, const Case& c, FilterArgs& args) {
  if (c.transparent) {
    // Paint reaching the right edge, so blurs grow the layer.
    scene.layer().alpha->fill_rect({0, 0, 40, 20}, 0);
    // At 16 bits the layer has a second, deep alpha plane, which must be cleared over the same
    // columns so that the two agree.
    if (c.depth == 16) scene.layer().deep_alpha->fill_rect({0, 0, 40, 20}, 0);
  }
  if (c.selecting == Selecting::rect) scene.select({6, 10, 33, 50});
  if (c.selecting == Selecting::feathered) scene.select_feathered({3, 7, 36, 58});
  if (c.selecting == Selecting::channel) {
    AlphaChannel channel;
    channel.name = "Depth";
    // Rows come first, then columns: the plane has the size of the 40 x 56 scene built for each
    // case.
    channel.plane = Plane8::allocate(40, 56);
    // The ramp differs along both axes, so a mask read at a shifted position gives other values.
    // The cast keeps the low 8 bits: row 39, column 54 gives 216 + 39 = 255, while row 39, column
    // 55 gives 259, stored as 3.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 56; ++x) channel.plane.row(y)[x] = static_cast<std::uint8_t>(x * 4 + y);
    scene.doc->alpha_channels.push_back(std::move(channel));
    // This string has to equal the name given to the channel above.
    args.strings["__depth_channel"] = "Depth";
  }
}

TEST(FilterPreview, a_preview_equals_the_applied_result_on_its_rect_and_leaves_the_document_alone) {
  const Case cases[] = {
      {"growing blur past the layer", "gaussian_blur", 3, 8, true, Selecting::none, {-30, -30, 25, 90}},
      {"blur inside", "gaussian_blur", 1.2, 8, false, Selecting::none, {5, 7, 30, 44}},
      {"feathered unsharp mask", "unsharp_mask", 2, 8, false, Selecting::feathered, {0, 0, 40, 56}},
      {"high pass in a rect selection", "high_pass", 4, 8, true, Selecting::rect, {2, 30, 38, 56}},
      {"edges under a channel mask", "find_edges", 0, 8, true, Selecting::channel, {10, 10, 30, 40}},
      {"16-bit premultiplied blur", "blur_more", 0, 16, true, Selecting::none, {-10, 0, 50, 60}},
      {"16-bit sharpen edges, feathered", "sharpen_edges", 0, 16, false, Selecting::feathered, {4, 4, 36, 52}},
      {"16-bit contour under a channel mask", "trace_contour", 0, 16, false, Selecting::channel, {0, 0, 40, 56}},
      {"custom kernel", "custom", 0, 8, false, Selecting::rect, {0, 0, 40, 56}},
      {"square maximum in a rect selection", "maximum", 4, 8, false, Selecting::rect, {12, 14, 30, 40}},
      {"16-bit round minimum past the layer", "minimum", 5, 16, true, Selecting::none, {-8, 3, 30, 60}},
      {"16-bit median, feathered", "median", 3, 16, false, Selecting::feathered, {5, 5, 35, 50}},
      {"dust and scratches under a channel mask", "dust_scratches", 2, 8, false, Selecting::channel, {0, 9, 40, 56}},
      // Mosaic cells start at the filtered rect's corner: a preview shows the
      // applied cells when its rect starts where the selection does.
      {"16-bit mosaic in a rect selection", "mosaic", 0, 16, false, Selecting::rect, {6, 10, 33, 50}},
      {"16-bit premultiplied motion blur, growing", "motion_blur", 0, 16, true, Selecting::none, {-6, -4, 44, 60}},
      {"box blur in a rect selection", "box_blur", 3, 8, true, Selecting::rect, {8, 12, 31, 48}},
      {"surface blur on the grid, feathered", "surface_blur", 20, 8, false, Selecting::feathered, {4, 6, 36, 50}},
      {"direct surface blur under a channel mask", "surface_blur", 4, 8, false, Selecting::channel, {3, 3, 37, 53}},
      {"emboss", "emboss", 0, 8, false, Selecting::none, {7, 9, 29, 41}},
      {"glowing edges in a rect selection", "glowing_edges", 0, 8, false, Selecting::rect, {10, 14, 30, 44}},
      {"solarize", "solarize", 0, 8, true, Selecting::none, {0, 0, 40, 56}},
      // Cells, tiles and screens are laid out from the filtered rect's corner.
      {"crystallize", "crystallize", 0, 8, false, Selecting::none, {0, 0, 40, 56}},
      {"color halftone", "color_halftone", 0, 8, false, Selecting::none, {0, 0, 40, 56}},
      {"local contrast", "local_contrast", 0, 8, false, Selecting::none, {0, 0, 40, 56}},
      {"average of a rect selection", "average", 0, 8, false, Selecting::rect, {6, 10, 33, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both scenes are built from the same arguments. Applying changes its document, so the preview
    // needs one of its own.
    FilterScene previewed(Mode::RGB, c.depth, 40, 56, c.transparent);
    FilterScene applied(Mode::RGB, c.depth, 40, 56, c.transparent);
    FilterArgs args = default_args(*find_filter(c.filter));
    // Cases with radius 0 skip this, so no radius is forced on filters such as mosaic or solarize.
    if (c.radius > 0) args.values["radius"] = c.radius;
    // Copied before prepare runs, so that each prepare call completes its own set of arguments.
    FilterArgs applied_args = args;
    prepare(previewed, c, args);
    prepare(applied, c, applied_args);

    // Taken after prepare, which itself edits the alpha, so that a difference found later can only
    // come from the preview.
    const LayerBytes before = bytes_of(previewed.layer());
    std::vector<Plane8> planes;
    std::optional<Plane8> alpha;
    IRect p;
    std::string error;
    // p receives the rect that was really rendered, which can be smaller than c.rect; the checks
    // below use p and not the request.
    ASSERT_TRUE(preview_into(*previewed.doc, previewed.id, c.filter, args, c.rect, planes, alpha, &error, &p)) << error;
    EXPECT_EQ(bytes_of(previewed.layer()), before);
    EXPECT_TRUE(previewed.history.steps.empty());
    ASSERT_TRUE(apply_filter(*applied.doc, applied.history, applied.id, c.filter, applied_args, &error)) << error;

    const PixelLayer& result = applied.layer();
    // The colour planes and the alpha come back separately: three planes for RGB, and an alpha
    // only when the layer is transparent.
    ASSERT_EQ(planes.size(), 3u);
    ASSERT_EQ(alpha.has_value(), c.transparent);
    // A growing blur enlarges the applied layer's bounds. They must cover p before samples are
    // read from the result at p's coordinates.
    ASSERT_TRUE(result.bounds.contains(p));
    // Index 3 stands for the alpha, which is skipped when the preview returned none.
    for (std::size_t k = 0; k < 4; ++k) {
      if (k == 3 && !alpha) break;
      const Plane8& plane = k < 3 ? planes[k] : *alpha;
      ASSERT_EQ(plane.rows, p.height());
      ASSERT_EQ(plane.cols, p.width());
      // y and x are document coordinates, while the preview plane starts at p's own corner. With p
      // at {5, 7, 30, 44}, document sample (5, 7) is row 0, column 0 of a 25 x 37 plane.
      for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
          ASSERT_EQ(plane.row(y - p.top)[x - p.left], sample_at(result, k, y, x)) << "plane " << k << " at " << y << "," << x;
    }
  }
}

TEST(FilterPreview, the_output_rect_is_the_request_cut_to_the_layers_reach) {
  FilterScene scene(Mode::Grayscale, 8, 30, 40, false);
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  IRect p;
  std::string error;
  // The scene has 30 rows and 40 columns, so a rect starting at row 50, column 50 shares no sample
  // with it. That is an error, not an empty success.
  EXPECT_FALSE(preview_into(*scene.doc, scene.id, "blur", {}, {50, 50, 60, 60}, planes, alpha, &error, &p));
  EXPECT_EQ(error, "the preview rect does not touch the layer");
  EXPECT_TRUE(planes.empty());
  // Top -5 is raised to 0 and right 90 is lowered to 40, while left 20 and bottom 10 stay: 10 rows
  // by 20 columns remain.
  ASSERT_TRUE(preview_into(*scene.doc, scene.id, "gaussian_blur", {}, {-5, 20, 10, 90}, planes, alpha, &error, &p));
  EXPECT_EQ(p, (IRect{0, 20, 10, 40}));  // the Background never grows
  EXPECT_EQ(planes[0].rows, 10);
  EXPECT_EQ(planes[0].cols, 20);
  EXPECT_FALSE(alpha.has_value());

  // The planes still hold the previous preview here, so the check for empty planes shows that a
  // refused call clears them.
  EXPECT_FALSE(preview_into(*scene.doc, scene.id, "nope", {}, {0, 0, 5, 5}, planes, alpha, &error, &p));
  EXPECT_EQ(error, "unknown filter id \"nope\"");
  EXPECT_TRUE(planes.empty());
  EXPECT_FALSE(preview_into(*scene.doc, 77, "blur", {}, {0, 0, 5, 5}, planes, alpha, &error, &p));
  EXPECT_EQ(error, "layer not found");
}

TEST(FilterPreview, a_selection_that_misses_the_rect_shows_the_layer_unchanged) {
  FilterScene scene(Mode::RGB, 8, 30, 40, true);
  // The selection covers rows and columns 0 to 4, while the rect starts at row 10, column 10. The
  // call must still succeed and return the plain layer samples.
  scene.select({0, 0, 5, 5});
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  IRect p;
  std::string error;
  ASSERT_TRUE(preview_into(*scene.doc, scene.id, "sharpen_more", {}, {10, 10, 20, 30}, planes, alpha, &error, &p))
      << error;
  // The loops take the request itself as the output rect, since {10, 10, 20, 30} lies wholly
  // inside the 30 x 40 layer.
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) {
      for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(planes[k].row(y - 10)[x - 10], sample_at(scene.layer(), k, y, x));
      // The alpha can be dereferenced because the scene was made transparent.
      ASSERT_EQ(alpha->row(y - 10)[x - 10], sample_at(scene.layer(), 3, y, x));
    }
}

}  // namespace
}  // namespace photodoc::filters
