// The simple composite of the flat-image writers and the test for a
// document that shows one plain layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <optional>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::IRect;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;

// A pixel layer with one value in each colour plane. Rectangles are top, left, bottom, right, with
// the last two exclusive: {0, 0, 4, 2} is four rows of two columns. `alpha_value` matters only
// when `alpha` asks for a transparency plane.
std::unique_ptr<PixelLayer> solid(const IRect& rect, std::uint8_t value, int planes = 3, bool alpha = false,
                                  std::uint8_t alpha_value = 255) {
  auto layer = std::make_unique<PixelLayer>();
  EXPECT_TRUE(layer->allocate_planes(rect, planes, alpha, value, alpha_value));
  return layer;
}

// A document without layers, 4 x 4 unless told otherwise. It keeps the default depth, so tests of
// the 16-bit stack have to set `depth` themselves.
std::unique_ptr<DivuzDocument> empty_doc(Mode mode = Mode::RGB, std::int32_t rows = 4, std::int32_t cols = 4) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  return doc;
}

// The same `planes` and `alpha` go through successive calls, so this also checks that a call
// replaces what the last one left, including resetting `alpha` once the result is opaque.
TEST(FlattenPlanes, one_layer_is_copied_and_its_opacity_and_bounds_shape_the_alpha) {
  auto doc = empty_doc();
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  ASSERT_EQ(planes.size(), 3u);
  ASSERT_TRUE(alpha) << "nothing visible: a clear composite";
  EXPECT_EQ(alpha->row(3)[3], 0);

  // Parent 0 is the document's root and index -1 appends, which puts the layer on top of those
  // already there.
  doc->layers.insert(solid({0, 0, 4, 4}, 90), 0, -1);
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  EXPECT_FALSE(alpha) << "opaque over the canvas";
  EXPECT_EQ(planes[1].row(2)[2], 90);

  // Opacity goes into the alpha and not into the colour: full coverage at 128 of 255 gives 128.
  doc->layers.roots.front()->opacity = 128;
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->row(0)[0], 128);

  auto off = empty_doc();
  // The layer hangs two columns over the left edge and two rows below the canvas. Canvas pixel
  // (row 2, column 1) is the layer's own row 0, column 3; row 1 lies above the layer and column 2
  // is past its right edge.
  off->layers.insert(solid({2, -2, 6, 2}, 50), 0, -1);
  ASSERT_TRUE(phototiff::flatten_to_planes(*off, planes, alpha));
  EXPECT_EQ(planes[0].row(2)[1], 50);
  EXPECT_EQ(alpha->row(2)[1], 255);
  EXPECT_EQ(alpha->row(1)[1], 0);
  EXPECT_EQ(alpha->row(2)[2], 0);
}

TEST(FlattenPlanes, stacked_layers_follow_the_normal_rule_and_hidden_groups_hide_their_content) {
  auto doc = empty_doc();
  doc->layers.insert(solid({0, 0, 4, 4}, 10), 0, -1);
  auto top = solid({0, 0, 4, 2}, 200, 3, true, 255);
  top->alpha->row(0)[0] = 0;  // t x p = 0 <= 127: the pixel below shows
  // Partly transparent over an opaque pixel: (200 x 128 + 10 x 127) / 255 = 105.4, expected as
  // 105.
  top->alpha->row(1)[0] = 128;
  doc->layers.insert(std::move(top), 0, -1);
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  EXPECT_FALSE(alpha);
  EXPECT_EQ(planes[0].row(0)[0], 10);
  EXPECT_EQ(planes[0].row(0)[1], 200);
  EXPECT_EQ(planes[0].row(0)[3], 10);
  EXPECT_EQ(planes[0].row(1)[0], 105) << "128 of 200 over 10";

  auto group = std::make_unique<GroupLayer>();
  group->children.push_back(solid({0, 0, 4, 4}, 77));
  // Opacity 0 would hide the child if this composite honoured it. Visibility is different:
  // switching the group off further down does remove its child.
  group->opacity = 0;
  doc->layers.insert(std::move(group), 0, -1);
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  EXPECT_EQ(planes[0].row(3)[3], 77) << "a group's opacity plays no part";
  doc->layers.roots.back()->visible = false;
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  EXPECT_EQ(planes[0].row(3)[3], 10);

  // The number of output planes follows the document's content and is not fixed at three; `planes`
  // still holds three from the call before and has to shrink.
  auto multi = empty_doc(Mode::Multichannel);
  multi->layers.insert(solid({0, 0, 4, 4}, 5, 2), 0, -1);
  ASSERT_TRUE(phototiff::flatten_to_planes(*multi, planes, alpha));
  EXPECT_EQ(planes.size(), 2u);
}

// A document counts as one plain layer when its only visible content is a Normal pixel layer
// without an enabled mask. Pass-through groups around it and hidden layers beside it do not
// matter.
TEST(FlattenPlanes, one_plain_layer_is_recognised_only_when_nothing_else_shows) {
  struct Case {
    const char* name;
    std::function<void(DivuzDocument&)> build;
    bool single;
  };
  const auto base = [](DivuzDocument& d) { d.layers.insert(solid({0, 0, 4, 4}, 1), 0, -1); };
  const Case cases[] = {
      {"one layer", base, true},
      {"nothing visible", [](DivuzDocument&) {}, false},
      {"multiply", [&](DivuzDocument& d) { base(d), d.layers.roots[0]->blend = photodoc::LayerBlend(photodoc::kBlendMultiply); }, false},
      {"enabled mask",
       [&](DivuzDocument& d) {
         base(d);
         photodoc::LayerMask mask;
         // The mask is 255 throughout and hides nothing, yet the answer is no: its presence
         // decides, not its values.
         mask.plane = Plane8::allocate(4, 4, 255);
         mask.bounds = {0, 0, 4, 4};
         d.layers.roots[0]->mask = std::move(mask);
       },
       false},
      {"smart object above", [&](DivuzDocument& d) {
         base(d);
         // The smart object has no content set and still counts as a second visible layer.
         d.layers.insert(std::make_unique<photodoc::SmartObjectLayer>(), 0, -1);
       }, false},
      {"two layers", [&](DivuzDocument& d) { base(d), base(d); }, false},
      {"isolated group",
       [](DivuzDocument& d) {
         // A group left at its defaults does not pass through, so its single child is not accepted
         // as the document's plain layer.
         auto g = std::make_unique<GroupLayer>();
         g->children.push_back(solid({0, 0, 4, 4}, 1));
         d.layers.insert(std::move(g), 0, -1);
       },
       false},
      {"nested pass-through groups beside a hidden layer",
       [](DivuzDocument& d) {
         auto inner = std::make_unique<GroupLayer>();
         // The two groups say pass-through in different ways, the inner by its flag and the outer
         // by its blend mode; both have to be recognised.
         inner->passThrough = true;
         inner->children.push_back(solid({0, 0, 4, 4}, 1));
         auto outer = std::make_unique<GroupLayer>();
         outer->blend = photodoc::LayerBlend(photodoc::kBlendPassThrough);
         outer->children.push_back(std::move(inner));
         d.layers.insert(std::move(outer), 0, -1);
         auto hidden = solid({0, 0, 4, 4}, 2);
         hidden->visible = false;
         d.layers.insert(std::move(hidden), 0, -1);
       },
       true},
  };
  for (const Case& c : cases) {
    // A new document per case keeps one change from leaking into the next.
    auto doc = empty_doc();
    c.build(*doc);
    EXPECT_EQ(phototiff::is_single_plain_layer(*doc), c.single) << c.name;
  }
}

// Twins are the 16-bit planes that a layer carries beside its 8-bit ones. The deep composite
// refuses a layer unless its colour planes, and its alpha if it has one, have them.
TEST(FlattenPlanes, the_deep_composite_needs_twins) {
  auto doc = empty_doc();
  doc->layers.insert(solid({0, 0, 4, 4}, 9, 3, true, 200), 0, -1);
  std::vector<photodoc::Plane16> planes;
  std::optional<photodoc::Plane16> alpha;
  EXPECT_FALSE(phototiff::flatten_to_deep_planes(*doc, 3, planes, alpha)) << "8-bit: no twins";
  auto* layer = static_cast<PixelLayer*>(doc->layers.roots[0].get());
  ASSERT_TRUE(layer->promote_to_deep());
  // Takes away the alpha's twin alone and leaves the colour twins, a half-promoted state that must
  // be refused too. The second promotion below fills the gap.
  layer->deep_alpha.reset();
  EXPECT_FALSE(phototiff::flatten_to_deep_planes(*doc, 3, planes, alpha)) << "alpha without its twin";
  ASSERT_TRUE(layer->promote_to_deep());
  ASSERT_TRUE(phototiff::flatten_to_deep_planes(*doc, 3, planes, alpha));
  // Promotion multiplies by 257, which maps 255 to 65535 exactly: 9 becomes 2313 and the alpha's
  // 200 becomes 51400.
  EXPECT_EQ(planes[0].row(0)[0], 9 * 257);
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->row(1)[1], 200 * 257);
}

// A layer of one 16-bit value over `rect`; `alpha` engages a transparency
// twin of that value.
std::unique_ptr<PixelLayer> deep_solid(const IRect& rect, std::uint16_t value, std::optional<std::uint16_t> alpha = {}) {
  // The 8-bit planes get the high byte, 50000 >> 8 = 195, and the 8-bit alpha stays at 255
  // whatever `alpha` says. A test that also runs the 8-bit compositor has to call
  // proxy_from_deep() afterwards.
  auto layer = solid(rect, static_cast<std::uint8_t>(value >> 8), 3, alpha.has_value());
  EXPECT_TRUE(layer->promote_to_deep());
  // Planes have their own coordinates starting at 0, 0, so the rectangle is as large as the layer
  // but not at its place on the canvas.
  for (auto& plane : layer->deep_planes) plane.fill_rect({0, 0, rect.height(), rect.width()}, value);
  if (alpha) layer->deep_alpha->fill_rect({0, 0, rect.height(), rect.width()}, *alpha);
  return layer;
}

// Expected values are worked out at 16 bits and chosen so that a composite made at 8 bits and
// widened would miss them.
TEST(FlattenPlanes, the_deep_stack_composites_layered_documents_at_sixteen_bits) {
  auto doc = empty_doc();
  // Without this the stack composite refuses the document even though its layers have twins.
  doc->depth = 16;
  doc->layers.insert(deep_solid({0, 0, 4, 4}, 1000), 0, -1);
  auto top = deep_solid({0, 0, 4, 2}, 40000);
  top->opacity = 128;
  doc->layers.insert(std::move(top), 0, -1);
  // A masked layer inside a group that passes through, over the right half.
  auto masked = deep_solid({0, 2, 4, 4}, 60000, 30000);
  photodoc::LayerMask mask;
  // The mask covers the top two rows of the layer's columns; outside its bounds `default_value` 0
  // applies, which hides the layer in rows 2 and 3.
  mask.bounds = {0, 2, 2, 4};
  mask.plane = Plane8::allocate(2, 2, 51);
  mask.default_value = 0;
  masked->mask = std::move(mask);
  auto group = std::make_unique<GroupLayer>();
  group->passThrough = true;
  group->children.push_back(std::move(masked));
  doc->layers.insert(std::move(group), 0, -1);

  std::vector<photodoc::Plane16> planes;
  std::optional<photodoc::Plane16> alpha;
  ASSERT_TRUE(phototiff::flatten_stack_to_deep_planes(*doc, 3, planes, alpha));
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_FALSE(alpha) << "the bottom layer covers the canvas";
  // 128/255 of 40000 over 1000; an 8-bit composite widened gives 80 x 257.
  EXPECT_EQ(planes[0].row(3)[0], 20576);
  EXPECT_EQ(planes[2].row(3)[1], 20576);
  // 30000/65535 x 51/255 of 60000 over 1000, inside the mask's bounds only.
  EXPECT_EQ(planes[1].row(0)[3], 6402);
  EXPECT_EQ(planes[1].row(3)[3], 1000) << "the mask's default hides the rest";

  // Half-covered canvas: the alpha is the 16-bit coverage.
  auto clear = empty_doc();
  clear->depth = 16;
  clear->layers.insert(deep_solid({0, 0, 2, 4}, 777, 12345), 0, -1);
  ASSERT_TRUE(phototiff::flatten_stack_to_deep_planes(*clear, 3, planes, alpha));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->row(1)[1], 12345);
  EXPECT_EQ(alpha->row(3)[1], 0);
  // Colour is stored unmultiplied: 777 comes back whole although the alpha is only 12345.
  EXPECT_EQ(planes[0].row(1)[1], 777);
}

// A 16-bit layer of smooth ramps that 8 bits cannot hold, its proxies made
// from the twins; `alpha` adds a transparency ramp.
std::unique_ptr<PixelLayer> deep_gradient(std::int32_t rows, std::int32_t cols, int turn, bool alpha) {
  auto layer = solid({0, 0, rows, cols}, 0, 3, alpha);
  EXPECT_TRUE(layer->promote_to_deep());
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) {
      // Divides by the last index so that the ramps reach both ends; `rows` and `cols` must be at
      // least 2.
      const double fx = x / double(cols - 1), fy = y / double(rows - 1);
      const double ramps[3] = {fx, fy, 1 - 0.6 * fx};
      for (int c = 0; c < 3; ++c) {
        // Values run from 3000 to at most 62000, clear of both ends of the range. `turn` rotates
        // which ramp a channel gets: with 0 the first channel follows x, with 1 it follows y, so
        // two layers with different turns differ in every channel.
        layer->deep_planes[c].row(y)[x] = static_cast<std::uint16_t>(3000 + 59000 * ramps[(c + turn) % 3]);
      }
      if (alpha) layer->deep_alpha->row(y)[x] = static_cast<std::uint16_t>(65535 - 30000 * fy);
    }
  }
  // Has to come after the fill. The layer was made with zero colour, and without this step its
  // 8-bit planes would not show the ramps.
  layer->proxy_from_deep({0, 0, rows, cols});
  return layer;
}

// The 16-bit stack's composite and the 8-bit compositor's of one document.
struct Composites {
  std::vector<photodoc::Plane16> deep;
  std::optional<photodoc::Plane16> deep_alpha;
  std::vector<Plane8> eight;
  std::optional<Plane8> eight_alpha;
};

// Runs both composites and checks the plane counts before callers index them. A failed ASSERT
// leaves only this function, hence the ASSERT_NO_FATAL_FAILURE around its calls.
void composite_both(const DivuzDocument& doc, Composites& out) {
  ASSERT_TRUE(phototiff::flatten_stack_to_deep_planes(doc, 3, out.deep, out.deep_alpha));
  ASSERT_TRUE(phototiff::flatten_with_compositor(doc, out.eight, out.eight_alpha));
  ASSERT_EQ(out.deep.size(), 3u);
  ASSERT_EQ(out.eight.size(), 3u);
}

// Every blend mode composites at 16 bits with the compositor's formulas: the
// result is the 8-bit compositor's within rounding, and holds the steps
// between 8-bit levels.
TEST(FlattenPlanes, the_deep_stack_blends_every_mode_at_sixteen_bits) {
  constexpr std::int32_t rows = 16, cols = 64;
  for (const photodoc::LayerBlendEntry& entry : photodoc::layer_blend_table()) {
    SCOPED_TRACE(std::string(entry.key));
    auto doc = empty_doc(Mode::RGB, rows, cols);
    doc->depth = 16;
    doc->layers.insert(deep_gradient(rows, cols, 0, false), 0, -1);
    // The top layer's ramps are rotated against the background's and its alpha falls from 65535 to
    // 35535, so mode, alpha and opacity act together over many value pairs.
    auto top = deep_gradient(rows, cols, 1, true);
    top->blend = photodoc::LayerBlend(entry.mode);
    top->opacity = 200;
    doc->layers.insert(std::move(top), 0, -1);
    Composites got;
    ASSERT_NO_FATAL_FAILURE(composite_both(*doc, got));
    const auto& deep = got.deep;
    const auto& eight = got.eight;
    int worst = 0, between = 0, flipped = 0;
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < cols; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int v = deep[c].row(y)[x];
          // An 8-bit value widened to 16 bits is a multiple of 257, so other values are steps that
          // 8 bits cannot hold.
          between += v % 257 != 0;
          // Rounds to the nearest 8-bit level before comparing: 20576 becomes (20576 + 128) / 257
          // = 80.
          const int off = std::abs((v + 128) / 257 - eight[c].row(y)[x]);
          // Where a mode is steep (dodge and burn near white and black, the
          // Hard Mix threshold) the 8-bit inputs' rounding is magnified.
          if (off > 3) ++flipped;
          worst = std::max(worst, off);
        }
      }
    }
    const int m = entry.mode;
    // Darker Color and Lighter Color belong here because they choose one layer's whole pixel by
    // comparison; a rounding difference can turn the choice and change three samples at once.
    const bool steep = m == photodoc::kBlendColorDodge || m == photodoc::kBlendColorBurn ||
                       m == photodoc::kBlendVividLight || m == photodoc::kBlendDivide ||
                       m == photodoc::kBlendHardMix || m == photodoc::kBlendDarkerColor ||
                       m == photodoc::kBlendLighterColor;
    if (steep) {
      // Allows 16 x 64 x 3 / 33 = 93 of the 3072 samples to be off by more than three levels, with
      // no limit on how far.
      EXPECT_LE(flipped, rows * cols * 3 / 33);
    } else {
      EXPECT_LE(worst, 3);
    }
    // At least a third of the samples, more than 1024 of 3072, must lie between 8-bit levels.
    if (entry.mode != photodoc::kBlendHardMix) EXPECT_GT(between, rows * cols) << "the composite is 8-bit widened";
  }
}

// Groups as the compositor draws them: a Normal group is composited alone
// before it meets what lies below (a Screen layer inside it screens its
// siblings, not the background), a pass-through group's layers blend onto
// the backdrop; the fill opacity scales a layer as its opacity does.
TEST(FlattenPlanes, the_deep_stack_draws_groups_as_the_compositor_isolates_them) {
  constexpr std::int32_t rows = 12, cols = 48;
  struct Shape {
    const char* name;
    // Places the layer of the mode over the document's background.
    std::function<void(DivuzDocument&, std::unique_ptr<PixelLayer>)> place;
  };
  // Adds an empty group and returns its id, which serves as the parent of the next insert. Flag
  // and blend mode are set together so that they agree.
  const auto group_in = [](DivuzDocument& d, std::uint64_t parent, bool pass) {
    auto group = std::make_unique<GroupLayer>();
    group->passThrough = pass;
    group->blend = photodoc::LayerBlend(pass ? photodoc::kBlendPassThrough : photodoc::kBlendNormal);
    return d.layers.insert(std::move(group), parent, -1);
  };
  const Shape shapes[] = {
      {"in a Normal group",
       [&](DivuzDocument& d, std::unique_ptr<PixelLayer> top) { d.layers.insert(std::move(top), group_in(d, 0, false), -1); }},
      {"in a pass-through group",
       [&](DivuzDocument& d, std::unique_ptr<PixelLayer> top) { d.layers.insert(std::move(top), group_in(d, 0, true), -1); }},
      {"in a Normal group inside a pass-through one",
       [&](DivuzDocument& d, std::unique_ptr<PixelLayer> top) {
         // The inner call runs first: it puts the pass-through group at the root, and its id
         // becomes the parent of the Normal group that receives the layer.
         d.layers.insert(std::move(top), group_in(d, group_in(d, 0, true), false), -1);
       }},
      {"over a half-covering sibling in a Normal group",
       [&](DivuzDocument& d, std::unique_ptr<PixelLayer> top) {
         const std::uint64_t group = group_in(d, 0, false);
         // Covers the left half at 40000 / 65535, about 61 percent. The group's own result is then
         // partly transparent there, and the layer above meets a backdrop that is neither full nor
         // empty.
         auto sibling = deep_solid({0, 0, rows, cols / 2}, 50000, 40000);
         // Needed because deep_solid() leaves the 8-bit alpha at 255, which would give the 8-bit
         // compositor a different sibling.
         sibling->proxy_from_deep({0, 0, rows, cols / 2});
         d.layers.insert(std::move(sibling), group, -1);
         d.layers.insert(std::move(top), group, -1);
       }},
      {"at half fill, alone",
       [&](DivuzDocument& d, std::unique_ptr<PixelLayer> top) {
         top->fill = 128;
         d.layers.insert(std::move(top), 0, -1);
       }},
  };
  const int modes[] = {photodoc::kBlendScreen, photodoc::kBlendMultiply, photodoc::kBlendOverlay,
                       photodoc::kBlendDifference, photodoc::kBlendNormal};
  for (const Shape& shape : shapes) {
    for (const int mode : modes) {
      SCOPED_TRACE(std::string(shape.name) + ", mode " + std::to_string(mode));
      auto doc = empty_doc(Mode::RGB, rows, cols);
      doc->depth = 16;
      doc->layers.insert(deep_gradient(rows, cols, 0, false), 0, -1);
      auto top = deep_gradient(rows, cols, 1, true);
      top->blend = photodoc::LayerBlend(mode);
      shape.place(*doc, std::move(top));
      Composites got;
      ASSERT_NO_FATAL_FAILURE(composite_both(*doc, got));
      const auto& deep = got.deep;
      const auto& eight = got.eight;
      // Both composites must agree on whether the canvas ends up opaque, not just on the colours.
      EXPECT_EQ(got.deep_alpha.has_value(), got.eight_alpha.has_value());
      int worst = 0;
      for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < cols; ++x) {
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs((deep[c].row(y)[x] + 128) / 257 - eight[c].row(y)[x]));
        }
      }
      EXPECT_LE(worst, 3) << "the 16-bit composite is not the compositor's";
    }
  }
}

// Content that the 16-bit stack refuses by returning false. Group opacity is among it, whereas
// flatten_to_planes() accepts such a group and ignores the opacity.
TEST(FlattenPlanes, the_deep_stack_leaves_what_only_the_compositor_draws) {
  struct Case {
    const char* name;
    std::function<void(DivuzDocument&)> change;
  };
  const Case cases[] = {
      {"blend-if ranges", [](DivuzDocument& d) { d.layers.roots[1]->blend_if.ranges[0] = 40; }},
      {"a layer without twins", [](DivuzDocument& d) { d.layers.insert(solid({0, 0, 4, 4}, 3), 0, -1); }},
      {"a smart object", [](DivuzDocument& d) { d.layers.insert(std::make_unique<photodoc::SmartObjectLayer>(), 0, -1); }},
      {"a group at half opacity",
       [](DivuzDocument& d) {
         auto g = std::make_unique<GroupLayer>();
         g->opacity = 128;
         g->children.push_back(deep_solid({0, 0, 4, 4}, 5));
         d.layers.insert(std::move(g), 0, -1);
       }},
      {"a layer clipped to the one below", [](DivuzDocument& d) { d.layers.roots[1]->clipToBelow = true; }},
      {"an 8-bit document", [](DivuzDocument& d) { d.depth = 8; }},
  };
  for (const Case& c : cases) {
    auto doc = empty_doc();
    doc->depth = 16;
    doc->layers.insert(deep_solid({0, 0, 4, 4}, 1000), 0, -1);
    doc->layers.insert(deep_solid({0, 0, 4, 4}, 2000), 0, -1);
    std::vector<photodoc::Plane16> planes;
    std::optional<photodoc::Plane16> alpha;
    // The unchanged document must be accepted first, so that the refusal below can only come from
    // the case's one change. The cases count on two layers being there, since some alter roots[1].
    ASSERT_TRUE(phototiff::flatten_stack_to_deep_planes(*doc, 3, planes, alpha)) << c.name;
    c.change(*doc);
    EXPECT_FALSE(phototiff::flatten_stack_to_deep_planes(*doc, 3, planes, alpha)) << c.name;
  }
}

}  // namespace
