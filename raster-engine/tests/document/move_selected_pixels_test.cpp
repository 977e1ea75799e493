/*
 * Checks moving selected pixels in three ways: a preview that returns planes and leaves the
 * document alone, a commit that writes a move or duplicate as one undo step, and a direct move.
 * The preview has to run before the commit, because its bytes are compared with what the commit
 * then writes. In a preview or direct move, a layer with alpha can take pixels past its bounds,
 * while an opaque one is cut off at its edge. Rectangles are top, left, bottom, right; offsets are
 * dx, then dy.
 */
#include "raster-engine/edits/move_selected_pixels.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/history_test_support.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;

struct Doc {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  PixelLayer* background;
  PixelLayer* layer;
  explicit Doc(Mode mode = Mode::RGB) : doc(testing::layered_doc(mode, 20, 24)) {
    background = doc->background_layer();
    // One value per plane, so the same fixture serves RGB, grayscale and indexed documents.
    std::vector<std::uint8_t> values(static_cast<std::size_t>(mode_plane_count(mode)), 60);
    layer = add_pixels(*doc, "Layer 1", {2, 2, 18, 22}, values, 255);
    testing::fill_pattern(*background);
    testing::fill_pattern(*layer, 3);
    // Alpha varies from pixel to pixel but stays between 120 and 120 + 135 = 255, so it fits a
    // byte and no pixel starts fully transparent.
    for (std::int32_t r = 0; r < layer->alpha->rows; ++r)
      for (std::int32_t c = 0; c < layer->alpha->cols; ++c)
        layer->alpha->row(r)[c] = static_cast<std::uint8_t>(120 + (r * 11 + c * 5) % 136);
  }
  // A soft-edged selection: 255 inside, lower toward the edges.
  void select_feathered(const IRect& r) {
    // For the 6 by 8 selection used below, the border runs from 40 at the top left to 40 + 45 + 21
    // = 106 at the bottom right. That is under 128, so an indexed layer moves the inner pixels but
    // not the border.
    doc->selection.bounds = r;
    doc->selection.mask = Plane8::allocate(r.height(), r.width(), 255);
    for (std::int32_t y = 0; y < r.height(); ++y)
      for (std::int32_t x = 0; x < r.width(); ++x)
        if (y == 0 || x == 0 || y == r.height() - 1 || x == r.width() - 1)
          doc->selection.mask->row(y)[x] = static_cast<std::uint8_t>(40 + y * 9 + x * 3);
  }
};

// The layer's planes (and alpha) over `rect`, as the preview lays them out.
std::vector<std::vector<std::uint8_t>> layer_over(const PixelLayer& layer, const IRect& rect) {
  // rect is in document coordinates and has to lie inside the layer's bounds, since the indexing
  // is unchecked. Planes come first and alpha last, as in preview_bytes, so the two results
  // compare directly.
  std::vector<std::vector<std::uint8_t>> out;
  auto take = [&](const Plane8& p) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
      for (std::int32_t x = rect.left; x < rect.right; ++x)
        bytes.push_back(p.row(y - layer.bounds.top)[x - layer.bounds.left]);
    out.push_back(std::move(bytes));
  };
  for (const Plane8& p : layer.planes) take(p);
  if (layer.alpha) take(*layer.alpha);
  return out;
}

std::vector<std::vector<std::uint8_t>> preview_bytes(const std::vector<Plane8>& planes,
                                                     const std::optional<Plane8>& alpha) {
  // Copies cols bytes from each row, not the stride, so row padding stays out of the comparison.
  std::vector<std::vector<std::uint8_t>> out;
  auto take = [&](const Plane8& p) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t y = 0; y < p.rows; ++y) bytes.insert(bytes.end(), p.row(y), p.row(y) + p.cols);
    out.push_back(std::move(bytes));
  };
  for (const Plane8& p : planes) take(p);
  if (alpha) take(*alpha);
  return out;
}

TEST(FloatPreview, leaves_the_document_byte_identical_and_its_commit_equals_it) {
  struct Case {
    const char* name;
    bool background;
    Mode mode;
    std::int32_t dx, dy;
    bool duplicate;
  };
  const Case cases[] = {
      {"alpha layer, move", false, Mode::RGB, 3, 2, false},
      {"alpha layer, duplicate", false, Mode::RGB, -4, 1, true},
      {"opaque layer", true, Mode::RGB, 5, -3, false},
      {"grayscale opaque", true, Mode::Grayscale, -2, 4, false},
      {"indexed two-level", true, Mode::Indexed, 4, 0, false},
  };
  for (const Case& c : cases) {
    Doc d(c.mode);
    d.select_feathered({6, 6, 12, 14});
    PixelLayer* layer = c.background ? d.background : d.layer;
    const auto before = testing::snapshot(*d.doc);
    const IRect selection_before = d.doc->selection.bounds;
    IRect rect;
    std::vector<Plane8> planes;
    std::optional<Plane8> alpha;
    ASSERT_TRUE(float_preview(*d.doc, layer->id, c.dx, c.dy, nullptr, rect, planes, alpha, nullptr)) << c.name;
    EXPECT_EQ(testing::snapshot(*d.doc), before) << c.name;
    EXPECT_EQ(d.doc->selection.bounds, selection_before) << c.name;
    EXPECT_TRUE(d.history.undo_label().empty()) << c.name;
    if (c.duplicate) continue;  // the preview shows a move
    // In the first case source and destination together span rows 6..14 and columns 6..17, inside
    // the layer's 2..18 and 2..22, so layer_over can read rect back.
    ASSERT_TRUE(commit_float_selection(*d.doc, d.history, layer->id, c.dx, c.dy, false, nullptr)) << c.name;
    EXPECT_EQ(preview_bytes(planes, alpha), layer_over(*layer, rect)) << c.name;
    EXPECT_EQ(d.history.undo_label(), "Move Selection") << c.name;
    ASSERT_TRUE(d.history.undo(*d.doc));
    EXPECT_EQ(testing::snapshot(*d.doc), before) << c.name;
  }
}

TEST(FloatPreview, covers_source_and_destination_past_an_alpha_layer_but_not_past_an_opaque_one) {
  Doc d;
  d.doc->selection.bounds = {4, 4, 8, 8};
  IRect rect;
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  // dx -20 sends columns 4..8 to -16..-12, so a rectangle over source and destination starts at
  // -16. Its first pixel comes from document (4, 4), which is (2, 2) in the layer's planes.
  ASSERT_TRUE(float_preview(*d.doc, d.layer->id, -20, 0, nullptr, rect, planes, alpha, nullptr));
  EXPECT_EQ(rect, (IRect{4, -16, 8, 8}));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(at(*alpha, 0, 0), at(*d.layer->alpha, 2, 2));  // the moved pixel lands on transparency
  // The Background starts at column 0, so the rectangle is clipped there. alpha still holds the
  // first result, and the call must reset it for a layer that has none.
  ASSERT_TRUE(float_preview(*d.doc, d.background->id, -20, 0, nullptr, rect, planes, alpha, nullptr));
  EXPECT_EQ(rect, (IRect{4, 0, 8, 8}));
  EXPECT_FALSE(alpha);
  std::string error;
  d.doc->selection.bounds = {};
  EXPECT_FALSE(float_preview(*d.doc, d.layer->id, 1, 1, nullptr, rect, planes, alpha, &error));
  EXPECT_EQ(error, "Move: no selection");
  EXPECT_TRUE(planes.empty());
}

TEST(FloatPreview, indexed_pixels_move_whole_at_half_opacity_and_above) {
  Doc d(Mode::Indexed);
  d.doc->selection.bounds = {6, 6, 7, 8};
  // 127 and 128 lie on either side of half of 255. Palette indices cannot be blended, so in row 7
  // the first pixel keeps its old index and the second takes the one from row 6.
  d.doc->selection.mask = Plane8::allocate(1, 2, 127);
  d.doc->selection.mask->row(0)[1] = 128;
  IRect rect;
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  ASSERT_TRUE(float_preview(*d.doc, d.background->id, 0, 1, nullptr, rect, planes, alpha, nullptr));
  EXPECT_EQ(planes[0].row(7 - rect.top)[6 - rect.left], at(d.background->planes[0], 7, 6));  // 127: not moved over
  EXPECT_EQ(planes[0].row(7 - rect.top)[7 - rect.left], at(d.background->planes[0], 6, 7));
}

TEST(MoveSelectionPixels, grows_a_layer_with_alpha_and_cuts_off_at_an_opaque_one) {
  Doc d;
  d.doc->selection.bounds = {4, 4, 8, 8};
  // Read before the move, while the layer still starts at (2, 2). Growing shifts plane positions,
  // so the later check subtracts the new bounds; column 4 lands at -6.
  const std::uint8_t moved = at(d.layer->planes[0], 2, 2);
  ASSERT_TRUE(move_selection_pixels(*d.doc, d.history, d.layer->id, -10, 0, nullptr));
  EXPECT_LE(d.layer->bounds.left, -6);
  EXPECT_EQ(d.layer->planes[0].row(4 - d.layer->bounds.top)[-6 - d.layer->bounds.left], moved);
  EXPECT_TRUE(d.doc->selection.bounds.empty());  // moved wholly off the canvas
  EXPECT_EQ(d.history.undo_label(), "Move");
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_EQ(d.layer->bounds, (IRect{2, 2, 18, 22}));

  Doc flat;
  flat.doc->selection.bounds = {4, 4, 8, 8};
  const std::vector<std::uint8_t> fill{1, 2, 3};
  // Columns 4..8 go to -2..2, and the selection keeps 0..2. Column 7 is not under the destination,
  // so it shows the fill's third value.
  ASSERT_TRUE(move_selection_pixels(*flat.doc, flat.history, flat.background->id, -6, 0, nullptr, &fill));
  EXPECT_EQ(flat.background->bounds, (IRect{0, 0, 20, 24}));
  EXPECT_EQ(at(flat.background->planes[2], 5, 7), 3);  // the source, filled
  EXPECT_EQ(flat.doc->selection.bounds, (IRect{4, 0, 8, 2}));
}

TEST(MoveSelectionPixels, zero_offsets_and_refusals) {
  Doc d;
  std::string error;
  d.doc->selection.bounds = {4, 4, 8, 8};
  // A zero offset succeeds here without an undo step, while commit_float_selection refuses it.
  EXPECT_TRUE(move_selection_pixels(*d.doc, d.history, d.layer->id, 0, 0, &error));
  EXPECT_TRUE(d.history.undo_label().empty());
  EXPECT_FALSE(commit_float_selection(*d.doc, d.history, d.layer->id, 0, 0, false, &error));
  EXPECT_EQ(error, "Move Selection: nothing to move");
  d.layer->locked = true;
  EXPECT_FALSE(move_selection_pixels(*d.doc, d.history, d.layer->id, 1, 0, &error));
  EXPECT_EQ(error, "'Layer 1' is locked");
  IRect rect;
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  // A preview writes nothing to the layer, so the lock does not stop it.
  EXPECT_TRUE(float_preview(*d.doc, d.layer->id, 1, 0, nullptr, rect, planes, alpha, nullptr));
}

TEST(CommitFloatSelection, duplicate_keeps_the_source_and_moves_the_selection_with_the_copy) {
  Doc d;
  d.doc->selection.bounds = {4, 4, 8, 8};
  // Plane position (3, 3) is document (5, 5), inside the source. The copy goes to columns 14..18,
  // clear of the source and inside the layer.
  const auto source = at(d.layer->planes[1], 3, 3);
  ASSERT_TRUE(commit_float_selection(*d.doc, d.history, d.layer->id, 10, 0, true, nullptr));
  EXPECT_EQ(at(d.layer->planes[1], 3, 3), source);
  EXPECT_EQ(d.doc->selection.bounds, (IRect{4, 14, 8, 18}));
  EXPECT_EQ(d.history.undo_label(), "Duplicate Selection");
  EXPECT_EQ(d.layer->bounds, (IRect{2, 2, 18, 22}));  // never grows
}

}  // namespace
}  // namespace photodoc
