/*
 * Drives paint sessions through whole strokes on small in-memory documents and checks the pixels,
 * history and error text they leave. A test builds a Scene, which owns a document, its history and
 * one pixel layer, adjusts the options from options_for and opens a session on them. The call
 * order is open, begin_stroke, stroke_to as needed, then commit or cancel; Scene::stroke runs that
 * chain and ends with commit. Snapshots from pixels_of let undo, redo and cancel be compared byte
 * for byte. Points are x, y, while rects are top, left, bottom, right.
 */
#include "raster-engine/painting/paint_session.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/worker_pool.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::fill_pattern;

// Everything a stroke may change, for byte-exact comparisons.
struct Pixels {
  IRect bounds;
  // Colour planes in order, with alpha appended last when the layer has one.
  std::vector<std::vector<std::uint8_t>> planes;
  // Same order as planes, so deep[k] is the 16-bit twin of planes[k]; empty when the layer has no
  // deep planes.
  std::vector<std::vector<std::uint16_t>> deep;
  IRect mask_bounds;
  std::vector<std::uint8_t> mask;
  std::vector<std::vector<std::uint8_t>> channels;
  bool operator==(const Pixels&) const = default;
};

// Copies exactly cols bytes from each row, so the result depends on pixel values alone and not on
// how rows are spaced in memory.
std::vector<std::uint8_t> bytes_of(const Plane8& p) {
  std::vector<std::uint8_t> out;
  for (int r = 0; r < p.rows; ++r) out.insert(out.end(), p.row(r), p.row(r) + p.cols);
  return out;
}

// The id must name an existing pixel layer: the cast is unchecked and the result is dereferenced
// at once. Mask and alpha channels are captured too, so a stroke aimed at one target also shows up
// if it spills into another.
Pixels pixels_of(const DivuzDocument& doc, std::uint64_t id) {
  Pixels out;
  const auto* layer = static_cast<const PixelLayer*>(doc.layers.find(id));
  out.bounds = layer->bounds;
  for (const Plane8& p : layer->planes) out.planes.push_back(bytes_of(p));
  if (layer->alpha) out.planes.push_back(bytes_of(*layer->alpha));
  for (const Plane16& p : layer->deep_planes) out.deep.emplace_back(p.data, p.data + p.sample_count());
  if (layer->deep_alpha) out.deep.emplace_back(layer->deep_alpha->data, layer->deep_alpha->data + layer->deep_alpha->sample_count());
  if (layer->mask) {
    out.mask_bounds = layer->mask->bounds;
    out.mask = bytes_of(layer->mask->plane);
  }
  for (const AlphaChannel& c : doc.alpha_channels) out.channels.push_back(bytes_of(c.plane));
  return out;
}

// Owns what a session works on, so it has to outlive the sessions it opens. layer is a plain
// pointer into the tree that doc owns; id finds the same layer by lookup.
struct Scene {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  PixelLayer* layer = nullptr;
  std::uint64_t id = 0;

  // The planes count must fit the mode, for example 1 for Grayscale and 4 for CMYK. Mask and alpha
  // channel cover the full 40 by 50 canvas even when rect makes the layer smaller.
  explicit Scene(Mode mode = Mode::RGB, int depth = 8, int planes = 3, IRect rect = {0, 0, 40, 50}) {
    doc = testing::layered_doc(mode, 40, 50, depth);
    layer = add_pixels(*doc, "Layer 1", rect, std::vector<std::uint8_t>(static_cast<std::size_t>(planes), 90), 255);
    fill_pattern(*layer, 3);
    id = layer->id;
    doc->active_layer = id;
    LayerMask mask;
    mask.plane = Plane8::allocate(40, 50, 200);
    mask.bounds = {0, 0, 40, 50};
    layer->mask = std::move(mask);
    AlphaChannel channel;
    channel.name = "Alpha 1";
    channel.plane = Plane8::allocate(40, 50, 30);
    doc->alpha_channels.push_back(std::move(channel));
    // Replaces the flat 200 and 30 with a wrapping pattern, since blur or smudge would leave a
    // flat plane unchanged. Row 20, column 10 gives 220 + 50 = 270, which wraps to 14.
    for (Plane8* p : {&this->layer->mask->plane, &doc->alpha_channels[0].plane})
      for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 50; ++c) p->row(r)[c] = static_cast<std::uint8_t>((r * 11 + c * 5) & 255);
  }
  std::unique_ptr<PaintSession> open(const PaintOptions& o, std::string* err = nullptr) {
    return PaintSession::open(*doc, history, id, o, err);
  }
  // Needs at least one point; a single point makes a stroke of one dab with no moves. Times
  // advance by 10 per point, and the returned rect is the one commit reports as painted.
  IRect stroke(const PaintOptions& o, std::vector<std::array<int, 2>> points) {
    auto s = open(o);
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a rect.
    EXPECT_TRUE(s->ready()) << s->error();
    EXPECT_TRUE(s->begin_stroke(points[0][0], points[0][1], 0, false, 1)) << s->error();
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_TRUE(s->stroke_to(points[i][0], points[i][1], i * 10, false, 1));
    return s->commit();
  }
};

// Gives all tools a usable start: a custom 9 px tip, a foreground unlike the layer's fill and a
// clone source already set. Tests that need a missing source or another tip have to override
// these.
PaintOptions options_for(PaintTool tool) {
  PaintOptions o;
  o.tool = tool;
  o.brush.builtin = false;
  o.brush.diameter = 9;
  o.brush.hardness = 50;
  o.strength = 200;
  o.foreground[0] = 250;
  o.foreground[1] = 10;
  o.foreground[2] = 120;
  o.clone_source.set(30, 20);
  o.eraser_mode = EraserMode::brush;
  return o;
}

TEST(PaintSession, open_refuses_with_the_first_failing_check) {
  struct Case {
    const char* what;
    Mode mode;
    PaintTool tool;
    PaintTargetKind target;
    const char* sentence;
  };
  const Case cases[] = {
      {"paintbrush in Indexed", Mode::Indexed, PaintTool::paintbrush, PaintTargetKind::layer,
       "Paintbrush is not available in Indexed mode"},
      {"brush eraser in Bitmap", Mode::Bitmap, PaintTool::eraser, PaintTargetKind::layer,
       "anti-aliased tools are not available in Bitmap mode"},
      {"clone without source", Mode::RGB, PaintTool::clone_stamp, PaintTargetKind::layer,
       "Clone Stamp: set a source first (Alt-click or Ctrl-click)"},
      {"heal without source", Mode::RGB, PaintTool::healing_brush, PaintTargetKind::layer,
       "Healing Brush: set a source first (Alt-click or Ctrl-click)"},
      {"missing channel", Mode::RGB, PaintTool::paintbrush, PaintTargetKind::alpha_channel,
       "that alpha channel does not exist"},
  };
  for (const Case& c : cases) {
    const int planes = c.mode == Mode::RGB ? 3 : 1;
    Scene s(c.mode, 8, planes);
    PaintOptions o = options_for(c.tool);
    // Clears the source that options_for sets, which is what makes the clone and heal rows fail.
    o.clone_source = CloneSource{};
    o.target = c.target;
    // The scene has only channel 0, so index 5 is missing. It matters only to the row that targets
    // an alpha channel.
    o.alpha_channel = 5;
    std::string err;
    auto session = s.open(o, &err);
    EXPECT_FALSE(session->ready()) << c.what;
    EXPECT_EQ(err, c.sentence) << c.what;
    // A session that failed to open is still an object, and it must refuse to start a stroke.
    EXPECT_FALSE(session->begin_stroke(3, 3, 0, false, 1));
  }
  Scene s;
  PaintOptions o = options_for(PaintTool::paintbrush);
  // The target is a valid alpha channel, yet the layer checks below still apply: a missing, locked
  // or hidden layer blocks painting into a channel as well.
  o.target = PaintTargetKind::alpha_channel;
  o.alpha_channel = 0;
  EXPECT_EQ(PaintSession::open(*s.doc, s.history, 999, o)->error(), "layer not found");
  s.layer->locked = true;
  EXPECT_EQ(s.open(o)->error(), "the layer is locked");
  // Each refusal is undone before the next one is provoked, so that a single check fails at a time
  // and its sentence is the one reported.
  s.layer->locked = false;
  s.layer->visible = false;
  EXPECT_EQ(s.open(o)->error(), "the layer is hidden");
  s.layer->visible = true;
  o.target = PaintTargetKind::layer;
  o.mode = BrushPaintMode::color;
  Scene grey(Mode::Grayscale, 8, 1);
  EXPECT_EQ(grey.open(o)->error(), "Color Only needs an RGB document");
  o.mode = BrushPaintMode::normal;
  o.fade = -1;
  EXPECT_EQ(s.open(o)->error(), "fadeout must be >= 0");
  o.fade = 0;
  // One past the upper limit of 300; the "brush tip:" prefix marks the sentence as coming from the
  // tip check.
  o.brush.diameter = 301;
  EXPECT_EQ(s.open(o)->error(), "brush tip: brush diameter must be 1 … 300");
  // Pencil and block eraser are fine in Bitmap and Indexed.
  for (Mode mode : {Mode::Bitmap, Mode::Indexed}) {
    Scene b(mode, 8, 1);
    EXPECT_TRUE(b.open(options_for(PaintTool::pencil))->ready());
    PaintOptions block = options_for(PaintTool::eraser);
    block.eraser_mode = EraserMode::block;
    EXPECT_TRUE(b.open(block)->ready());
  }
}

TEST(PaintSession, blend_modes_open_only_where_their_formula_means_something) {
  struct Case {
    Mode mode;
    int planes;
    BrushPaintMode blend;
    const char* sentence;  // empty: the session is ready
  };
  const Case cases[] = {
      {Mode::RGB, 3, BrushPaintMode::multiply, ""},
      {Mode::RGB, 3, BrushPaintMode::luminosity, ""},
      {Mode::Grayscale, 1, BrushPaintMode::soft_light, ""},
      {Mode::Grayscale, 1, BrushPaintMode::hue, "Hue needs an RGB document"},
      {Mode::CMYK, 4, BrushPaintMode::darken, ""},
      {Mode::CMYK, 4, BrushPaintMode::screen, "Screen paints only in RGB and Grayscale documents"},
      {Mode::Lab, 3, BrushPaintMode::overlay, "Overlay paints only in RGB and Grayscale documents"},
      {Mode::Bitmap, 1, BrushPaintMode::multiply, "Multiply is not available in Bitmap mode"},
      {Mode::Indexed, 1, BrushPaintMode::difference, "Difference is not available in Indexed mode"},
  };
  for (const Case& c : cases) {
    Scene s(c.mode, 8, c.planes);
    // Pencil opens in Bitmap and Indexed while the paintbrush is refused there, so a refusal in
    // these rows can only come from the blend mode.
    PaintOptions o = options_for(PaintTool::pencil);
    o.mode = c.blend;
    auto session = s.open(o);
    EXPECT_EQ(session->ready(), std::string(c.sentence).empty()) << c.sentence << " " << int(c.mode);
    EXPECT_EQ(session->error(), c.sentence) << int(c.mode);
  }
  // A mask is a grey plane: separable modes paint into it, Saturation does not.
  Scene s;
  PaintOptions o = options_for(PaintTool::paintbrush);
  o.target = PaintTargetKind::alpha_channel;
  o.alpha_channel = 0;
  o.mode = BrushPaintMode::saturation;
  EXPECT_EQ(s.open(o)->error(), "Saturation needs an RGB document");
  // The cast forces a blend value that painting does not offer into the enum; open has to reject
  // it by value, not trust the type.
  o.mode = static_cast<BrushPaintMode>(kBlendDissolve);
  EXPECT_EQ(s.open(o)->error(), "unknown paint blend mode");
}

// Runs 13 tools on 3 targets at 2 depths, 78 strokes, each in a fresh Scene so that the top
// history step is the stroke just made.
TEST(PaintSession, each_tool_is_one_step_undone_and_redone_byte_for_byte) {
  const PaintTool tools[] = {PaintTool::pencil,   PaintTool::paintbrush, PaintTool::airbrush,    PaintTool::eraser,
                             PaintTool::blur,     PaintTool::sharpen,    PaintTool::smudge,      PaintTool::clone_stamp,
                             PaintTool::dodge,    PaintTool::burn,       PaintTool::sponge,      PaintTool::healing_brush,
                             PaintTool::spot_healing};
  for (int depth : {8, 16}) {
    for (PaintTargetKind target : {PaintTargetKind::layer, PaintTargetKind::layer_mask, PaintTargetKind::alpha_channel}) {
      for (PaintTool tool : tools) {
        Scene s(Mode::RGB, depth);
        PaintOptions o = options_for(tool);
        o.target = target;
        o.alpha_channel = 0;
        o.channel_foreground = 10;
        const Pixels before = pixels_of(*s.doc, s.id);
        const IRect painted = s.stroke(o, {{8, 8}, {20, 14}, {33, 25}});
        const std::string what = std::string(paint_tool_name(tool)) + " depth " + std::to_string(depth) + " target " +
                                 std::to_string(static_cast<int>(target));
        ASSERT_FALSE(painted.empty()) << what;
        const Pixels after = pixels_of(*s.doc, s.id);
        EXPECT_TRUE(after != before) << what;
        EXPECT_EQ(s.history.undo_label(), paint_tool_name(tool)) << what;
        // The 8-bit planes are a proxy of the deep ones and must hold their high byte after the
        // stroke: a deep sample of 23130 needs a proxy of 90. The pointer difference yields the
        // plane's index, which is valid because both lists share one order. At depth 8 the loop
        // has nothing to visit.
        for (const auto& d : after.deep) {
          const auto& proxy = after.planes[&d - after.deep.data()];
          for (std::size_t i = 0; i < d.size(); ++i) ASSERT_EQ(proxy[i], d[i] >> 8) << what;
        }
        ASSERT_TRUE(s.history.undo(*s.doc));
        EXPECT_TRUE(pixels_of(*s.doc, s.id) == before) << what;
        ASSERT_TRUE(s.history.redo(*s.doc));
        EXPECT_TRUE(pixels_of(*s.doc, s.id) == after) << what;
      }
    }
  }
}

TEST(PaintSession, empty_strokes_and_cancels_leave_no_step) {
  Scene s;
  const Pixels before = pixels_of(*s.doc, s.id);
  s.doc->selection.bounds = {100, 100, 120, 120};  // off the canvas: meets nothing
  auto session = s.open(options_for(PaintTool::paintbrush));
  ASSERT_TRUE(session->begin_stroke(5, 5, 0, false, 1));
  // Moves still succeed while nothing is touched; the outcome shows only at commit, as an empty
  // rect and no history step.
  EXPECT_TRUE(session->stroke_to(20, 20, 10, false, 1));
  EXPECT_TRUE(session->commit().empty());
  EXPECT_TRUE(s.history.labels().empty());

  // Empty bounds mean no selection, so the next stroke is free to change the layer.
  s.doc->selection.bounds = {};
  auto other = s.open(options_for(PaintTool::clone_stamp));
  ASSERT_TRUE(other->begin_stroke(5, 5, 0, false, 1));
  for (int i = 1; i < 6; ++i) other->stroke_to(5 + i * 6, 5 + i * 5, i * 10, false, 1);
  // Proves that the clone stamp writes into the layer while the stroke runs; without this the
  // comparison after cancel would prove nothing.
  EXPECT_TRUE(pixels_of(*s.doc, s.id) != before);
  other->cancel();
  EXPECT_TRUE(pixels_of(*s.doc, s.id) == before);
  EXPECT_TRUE(s.history.labels().empty());
  EXPECT_FALSE(other->stroke_to(3, 3, 0, false, 1));
  EXPECT_EQ(other->error(), "no active stroke");
}

// begin_stroke enlarges a 10 by 10 layer to the canvas before painting, so cancel has to restore
// the bounds as well as the pixels.
TEST(PaintSession, a_layer_grows_to_the_canvas_and_cancel_gives_its_bounds_back) {
  for (int depth : {8, 16}) {
    for (bool transparent : {true, false}) {
      Scene s(Mode::RGB, depth, 3, {10, 10, 20, 20});
      if (!transparent) {
        // Both alphas go together, and before the snapshot, so that the layer counts as opaque at
        // either depth.
        s.layer->alpha.reset();
        s.layer->deep_alpha.reset();
      }
      const Pixels before = pixels_of(*s.doc, s.id);
      auto session = s.open(options_for(PaintTool::paintbrush));
      ASSERT_TRUE(session->begin_stroke(2, 2, 0, false, 1)) << session->error();
      EXPECT_EQ(s.layer->bounds, (IRect{0, 0, 40, 50}));
      EXPECT_EQ(s.layer->has_deep_planes(), depth == 16);
      // The last canvas pixel, far outside the 9 px dab at 2, 2, so it holds pure growth fill: 0
      // under zero alpha for a transparent layer, white for an opaque one.
      const std::uint8_t far = s.layer->planes[1].row(39)[49];
      EXPECT_EQ(far, transparent ? 0 : 255);
      if (transparent) EXPECT_EQ(s.layer->alpha->row(39)[49], 0);
      // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 0
      // stays 0.
      if (depth == 16) EXPECT_EQ(s.layer->deep_planes[1].row(39)[49], far * 257);
      session->cancel();
      EXPECT_TRUE(pixels_of(*s.doc, s.id) == before);
    }
  }
  // Too wide to grow.
  Scene wide(Mode::RGB, 8, 3, {0, -30690, 5, 20});
  auto session = wide.open(options_for(PaintTool::paintbrush));
  EXPECT_FALSE(session->begin_stroke(2, 2, 0, false, 1));
  EXPECT_EQ(session->error(), "could not grow the layer to the canvas");
  EXPECT_TRUE(wide.history.labels().empty());
}

TEST(PaintSession, shift_keeps_a_stroke_on_one_axis) {
  Scene s;
  PaintOptions o = options_for(PaintTool::pencil);
  o.brush = BrushSpec{};
  o.brush.shape_id = 1;  // 1 px
  o.strength = 255;
  auto session = s.open(o);
  ASSERT_TRUE(session->begin_stroke(10, 10, 0, true, 1));
  session->stroke_to(13, 13, 1, true, 1);  // diagonal: stays on the anchor
  session->stroke_to(20, 14, 2, true, 1);  // wider than tall: horizontal from here
  // Here the move is taller than wide, 20 against 15 from the anchor, but the axis was fixed by
  // the previous move, so y stays at 10.
  session->stroke_to(25, 30, 3, true, 1);
  session->commit();
  for (int x = 10; x <= 25; ++x) EXPECT_EQ(s.layer->planes[0].row(10)[x], 250) << x;
  EXPECT_NE(s.layer->planes[0].row(14)[20], 250);
  EXPECT_EQ(session->last_x(), 25);
  EXPECT_EQ(session->last_y(), 10);
}

// The pencil compares the pixel under the stroke's start with the foreground: a match in all
// planes paints the background, a difference in one plane paints the foreground.
TEST(PaintSession, auto_erase_compares_every_colour_plane) {
  for (Mode mode : {Mode::CMYK, Mode::Lab}) {
    const int n = mode == Mode::CMYK ? 4 : 3;
    Scene s(mode, 8, n);
    for (auto& p : s.layer->planes) p.fill(50);
    PaintOptions o = options_for(PaintTool::pencil);
    for (int i = 0; i < 4; ++i) {
      o.foreground[i] = 50;
      o.background[i] = 200;
    }
    o.auto_erase = true;
    o.strength = 255;
    s.stroke(o, {{5, 5}});
    EXPECT_EQ(s.layer->planes[0].row(5)[5], 200) << "same colour: erases";
    // The first dab reaches only 4 pixels around 5, 5, so this spot is still 50 in the other
    // planes. A comparison that skipped the last plane would see a match and paint 200.
    s.layer->planes[n - 1].row(25)[25] = 51;  // differs only in the last plane
    s.stroke(o, {{25, 25}});
    EXPECT_EQ(s.layer->planes[0].row(25)[25], 50) << "another colour: paints the foreground";
  }
}

TEST(PaintSession, retouch_tools_pick_their_planes_by_mode) {
  struct Case {
    Mode mode;
    PaintTool tool;
    std::vector<bool> changes;
  };
  const Case cases[] = {
      {Mode::Lab, PaintTool::dodge, {true, false, false}},
      {Mode::Lab, PaintTool::burn, {true, false, false}},
      {Mode::Lab, PaintTool::sponge, {false, true, true}},
      {Mode::RGB, PaintTool::dodge, {true, true, true}},
  };
  for (const Case& c : cases) {
    Scene s(c.mode, 8, 3);
    // Flat fills of 60, 100 and 140. In Lab the last two sit on either side of the neutral 128,
    // which gives the sponge some colour to strengthen.
    for (int k = 0; k < 3; ++k) s.layer->planes[k].fill(static_cast<std::uint8_t>(60 + 40 * k));
    const Pixels before = pixels_of(*s.doc, s.id);
    PaintOptions o = options_for(c.tool);
    o.saturate = true;
    s.stroke(o, {{10, 10}, {30, 20}});
    const Pixels after = pixels_of(*s.doc, s.id);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(after.planes[k] != before.planes[k], c.changes[k]) << paint_tool_name(c.tool) << k;
  }
}

TEST(PaintSession, bitmap_strokes_end_as_black_or_white) {
  Scene s(Mode::Bitmap, 8, 1);
  s.layer->planes[0].fill(255);
  PaintOptions o = options_for(PaintTool::pencil);
  // The softest edge is where in-between greys would appear, so it is the strictest test of the
  // two-value rule.
  o.brush.hardness = 0;
  o.strength = 255;
  o.foreground[0] = 0;
  s.stroke(o, {{5, 5}, {30, 30}});
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 50; ++c) {
      const std::uint8_t v = s.layer->planes[0].row(r)[c];
      ASSERT_TRUE(v == 0 || v == 255) << r << "," << c;
    }
  EXPECT_EQ(s.layer->planes[0].row(5)[5], 0);
}

TEST(PaintSession, aligned_clone_keeps_its_offset_across_strokes) {
  Scene s;
  PaintOptions o = options_for(PaintTool::clone_stamp);
  o.clone_source.set(30, 20);
  auto first = s.open(o);
  ASSERT_TRUE(first->begin_stroke(10, 5, 0, false, 1));
  first->commit();
  const CloneSource kept = first->clone_source();
  EXPECT_TRUE(kept.anchored);
  // The offset is source minus first dab: 30 - 10 = 20 and 20 - 5 = 15.
  EXPECT_EQ(kept.dx, 20);
  EXPECT_EQ(kept.dy, 15);
  o.clone_source = kept;
  o.aligned = false;
  auto unaligned = s.open(o);
  // Anchoring anew from 30, 20 would give a dx of 28 here, so a dx of 20 shows that the kept
  // offset was left alone.
  ASSERT_TRUE(unaligned->begin_stroke(2, 2, 0, false, 1));
  unaligned->commit();
  EXPECT_EQ(unaligned->clone_source().dx, 20);  // untouched without aligned
}

TEST(PaintSession, spot_healing_covers_during_the_stroke_and_fills_at_commit) {
  Scene s(Mode::Grayscale, 8, 1);
  // A horizontal ramp gives the fill a known right answer: column 25 should come back as about
  // 125.
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 50; ++c) s.layer->planes[0].row(r)[c] = static_cast<std::uint8_t>(c * 5);
  for (int r = 18; r < 22; ++r)
    for (int c = 23; c < 27; ++c) s.layer->planes[0].row(r)[c] = 0;  // a dark hole
  PaintOptions o = options_for(PaintTool::spot_healing);
  o.strength = 255;
  o.brush = BrushSpec{};
  o.brush.builtin = false;
  // Rows times columns must equal the number of tip bytes, 9 * 9 = 81. The solid square covers the
  // hole with at least two pixels to spare on each side.
  o.brush.tip_rows = o.brush.tip_cols = 9;
  o.brush.tip_bytes.assign(81, 255);
  auto session = s.open(o);
  ASSERT_TRUE(session->begin_stroke(25, 20, 0, false, 1));
  SpotCoverage cov;
  ASSERT_TRUE(session->spot_coverage(cov));
  // The tip reaches 4 pixels either way from row 20 and column 25, and the bottom and right edges
  // are exclusive: rows 16 to 24, columns 21 to 29.
  EXPECT_EQ(cov.rect, (IRect{16, 21, 25, 30}));
  EXPECT_EQ(s.layer->planes[0].row(20)[25], 0);  // nothing changes before commit
  session->commit();
  for (int r = 18; r < 22; ++r)
    for (int c = 23; c < 27; ++c) EXPECT_NEAR(s.layer->planes[0].row(r)[c], c * 5, 12) << r << "," << c;
  EXPECT_EQ(s.history.undo_label(), "Spot Healing");
}

TEST(PaintSession, spot_healing_rows_agree_on_one_worker_and_many) {
  auto heal = [](bool serial) {
    // Lives until the lambda returns, so the serial setting holds through the commit inside
    // stroke, where the fill is computed. Left empty, it changes nothing.
    std::optional<platform::SerialBandsScope> one;
    if (serial) one.emplace();
    Scene s(Mode::RGB, 8);
    PaintOptions o = options_for(PaintTool::spot_healing);
    o.brush = BrushSpec{};
    o.brush.builtin = false;
    o.brush.tip_rows = o.brush.tip_cols = 12;
    o.brush.tip_bytes.assign(144, 230);
    s.stroke(o, {{20, 6}, {22, 34}});  // coverage taller than 32 rows
    return pixels_of(*s.doc, s.id);
  };
  EXPECT_TRUE(heal(true) == heal(false));
}

}  // namespace
}  // namespace photodoc
