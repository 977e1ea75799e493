/*
 * Checks how isolate_with_mask splits a picture by a canvas-sized mask, looking at the ids it
 * reports, the layer stack it leaves and the undo history. half_mask marks the left half of the
 * canvas as subject, picture_of copies a layer's content to serve as the picture, and names turns
 * a layer list into strings so that its order can be compared. The group, subject and layer mask
 * outputs have a test apiece, and the last test runs a table of refused requests. A source id of 0
 * names no layer; the layer mask output then goes to the active layer.
 */
#include "raster-engine/layers/subject_isolation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/document/group_layer.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_pixels;
using testing::layered_doc;

// The subject is columns 0 to width / 2 - 1. On a canvas 20 wide that is 0 to 9, so the tests
// probe column 2 as inside and column 15 as outside.
Plane8 half_mask(const DivuzDocument& doc, std::uint8_t inside = 255) {
  Plane8 mask = Plane8::allocate(doc.height, doc.width, 0);
  for (std::int32_t y = 0; y < doc.height; ++y)
    for (std::int32_t x = 0; x < doc.width / 2; ++x) mask.row(y)[x] = inside;
  return mask;
}

struct Picture {
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  IRect bounds;
};

// Clones the samples, so the picture handed to the call does not share planes with the layer that
// the call works on. A layer without alpha gives a picture without alpha.
Picture picture_of(const PixelLayer& layer) {
  Picture p;
  for (const Plane8& plane : layer.planes) p.planes.push_back(plane.clone());
  if (layer.alpha) p.alpha = layer.alpha->clone();
  p.bounds = layer.bounds;
  return p;
}

// Lists run from bottom to top: back() is the topmost layer, and a group's first child is its
// lowest.
std::vector<std::string> names(const LayerList& list) {
  std::vector<std::string> out;
  for (const auto& layer : list) out.push_back(layer->name);
  return out;
}

TEST(IsolateWithMask, group_output_puts_background_under_subject_and_hides_the_source) {
  auto doc = layered_doc(Mode::RGB, 10, 20, 8, true);
  History history;
  PixelLayer* source = add_pixels(*doc, "Divuz", {0, 0, 10, 20}, {10, 20, 30});
  // The call moves the active layer to the new subject, so a known starting value lets undo be
  // checked for putting it back.
  doc->active_layer = source->id;
  const std::size_t roots_before = doc->layers.roots.size();
  Picture pic = picture_of(*source);
  Plane8 mask = half_mask(*doc, 128);
  IsolateResult result;
  std::string error;
  ASSERT_TRUE(isolate_with_mask(*doc, history, mask, pic.planes, pic.alpha, pic.bounds, source->id, kIsolateGroup,
                                "Isolate Background", &result, &error))
      << error;
  const Layer* group = doc->layers.find(result.group);
  ASSERT_TRUE(group && group->is_group());
  EXPECT_EQ(group->name, "Divuz Isolated");
  EXPECT_EQ(names(static_cast<const GroupLayer*>(group)->children),
            (std::vector<std::string>{"Divuz Background", "Divuz Subject"}));
  EXPECT_EQ(names(doc->layers.roots).back(), "Divuz Isolated");  // just above the source
  EXPECT_FALSE(source->visible);
  EXPECT_EQ(doc->active_layer, result.subject);
  const auto* subject = static_cast<const PixelLayer*>(doc->layers.find(result.subject));
  const auto* background = static_cast<const PixelLayer*>(doc->layers.find(result.background));
  // The two alphas add up to 255. Inside the mask the subject takes 128 and the background 255 -
  // 128 = 127; outside they are 0 and 255.
  EXPECT_EQ(subject->alpha->row(3)[2], 128);
  EXPECT_EQ(background->alpha->row(3)[2], 127);
  EXPECT_EQ(subject->alpha->row(3)[15], 0);
  EXPECT_EQ(background->alpha->row(3)[15], 255);
  // The colour is the source's third fill value as it was, not scaled by the 128 in the alpha.
  EXPECT_EQ(subject->planes[2].row(0)[0], 30);
  EXPECT_EQ(history.undo_label(), "Isolate Background");

  // One undo takes back the group, the hidden source and the change of active layer together.
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->layers.roots.size(), roots_before);
  EXPECT_TRUE(source->visible);
  EXPECT_EQ(doc->active_layer, source->id);
  ASSERT_TRUE(history.redo(*doc));
  EXPECT_FALSE(doc->layers.find(source->id)->visible);
  // Redo brings the group back under the id reported by the first run, so ids kept in the result
  // still resolve.
  EXPECT_NE(doc->layers.find(result.group), nullptr);
}

TEST(IsolateWithMask, subject_output_without_a_source_goes_on_top_named_isolate) {
  auto doc = layered_doc(Mode::Grayscale, 6, 8, 8, true);
  History history;
  // With no active layer and no source there is no layer to take a name from or to sit above.
  doc->active_layer = 0;
  Plane8 mask = half_mask(*doc);
  std::vector<Plane8> planes;
  planes.push_back(Plane8::allocate(6, 8, 90));
  IsolateResult result;
  std::string error;
  ASSERT_TRUE(isolate_with_mask(*doc, history, mask, planes, std::nullopt, {0, 0, 6, 8}, 0, kIsolateSubject, "Isolate",
                                &result, &error))
      << error;
  EXPECT_EQ(names(doc->layers.roots).back(), "Isolate Subject");
  // Ids of layers that this output does not make are 0.
  EXPECT_EQ(result.group, 0u);
  EXPECT_EQ(result.background, 0u);
  // A name in use gets a number.
  ASSERT_TRUE(isolate_with_mask(*doc, history, mask, planes, std::nullopt, {0, 0, 6, 8}, 0, kIsolateSubject, "Isolate",
                                &result, &error));
  EXPECT_NE(names(doc->layers.roots).back(), "Isolate Subject");
  // rfind with start 0 can match only at the beginning, so this is a prefix test and leaves the
  // form of the number open.
  EXPECT_EQ(names(doc->layers.roots).back().rfind("Isolate Subject", 0), 0u);
}

TEST(IsolateWithMask, layer_mask_output_replaces_the_mask_and_keeps_its_link) {
  // Both link states are run, since a mask made with a fixed default would pass one of them.
  for (bool linked : {true, false}) {
    auto doc = layered_doc(Mode::RGB, 10, 20, 8, true);
    History history;
    PixelLayer* layer = add_pixels(*doc, "L", {0, 0, 10, 20}, {1, 2, 3});
    LayerMask old;
    old.plane = Plane8::allocate(10, 20, 50);
    old.bounds = {0, 0, 10, 20};
    old.linked = linked;
    layer->mask = std::move(old);
    doc->active_layer = layer->id;
    Plane8 mask = half_mask(*doc);
    IsolateResult result;
    std::string error;
    // The planes and bounds are empty because this output needs the mask alone.
    ASSERT_TRUE(isolate_with_mask(*doc, history, mask, {}, std::nullopt, {}, 0, kIsolateLayerMask, "Isolate", &result,
                                  &error))
        << error;
    EXPECT_EQ(result.target, layer->id);
    EXPECT_EQ(layer->mask->linked, linked);
    EXPECT_EQ(layer->mask->value_at(2, 2), 255);  // no intersection with the old 50
    EXPECT_EQ(layer->mask->value_at(2, 15), 0);
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(layer->mask->value_at(2, 2), 50);
  }
}

TEST(IsolateWithMask, refusals_change_nothing) {
  auto rgb = layered_doc(Mode::RGB, 10, 20, 8, true);
  auto cmyk = layered_doc(Mode::CMYK, 10, 20, 8, true);
  PixelLayer* cmyk_layer = add_pixels(*cmyk, "C", {0, 0, 10, 20}, {1, 2, 3, 4});
  cmyk->active_layer = cmyk_layer->id;
  Plane8 right = half_mask(*rgb);
  Plane8 small = Plane8::allocate(10, 10, 255);
  std::vector<Plane8> three;
  for (int i = 0; i < 3; ++i) three.push_back(Plane8::allocate(10, 20, 5));
  std::vector<Plane8> one;
  one.push_back(Plane8::allocate(10, 20, 5));
  struct Case {
    DivuzDocument* doc;
    const Plane8* mask;
    const std::vector<Plane8>* planes;
    std::uint64_t source;
    std::int32_t output;
    const char* sentence;
  };
  // The 10 x 10 mask misses the 10 x 20 canvas. The row with layer 999 has a fitting mask and
  // three planes, which leaves the lookup to fail, and the third row offers one plane where RGB
  // needs three.
  const std::vector<Case> cases = {
      {rgb.get(), &small, &three, 0, kIsolateLayerMask, "the mask is not the size of the canvas"},
      {rgb.get(), &right, &three, 999, kIsolateGroup, "layer not found"},
      {rgb.get(), &right, &one, 0, kIsolateSubject, "wrong number of colour planes for a RGB document"},
      {cmyk.get(), &right, &three, 0, kIsolateGroup, "Isolate Background works on an RGB or Grayscale document"},
      {cmyk.get(), &right, &three, 0, kIsolateSubject, "Isolate Background works on an RGB or Grayscale document"},
  };
  for (const Case& c : cases) {
    // A fresh history per case makes an empty label list proof that this very call recorded no
    // step.
    History history;
    const std::size_t roots = c.doc->layers.roots.size();
    std::string error;
    EXPECT_FALSE(isolate_with_mask(*c.doc, history, *c.mask, *c.planes, std::nullopt, {0, 0, 10, 20}, c.source,
                                   c.output, "Isolate", nullptr, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(c.doc->layers.roots.size(), roots);
    EXPECT_TRUE(history.labels().empty());
  }
  // Output 2 works in CMYK.
  History history;
  std::string error;
  // The mask lands on the CMYK layer made active at the top, in the same document that refused the
  // group and subject outputs.
  EXPECT_TRUE(isolate_with_mask(*cmyk, history, right, {}, std::nullopt, {}, 0, kIsolateLayerMask, "Isolate", nullptr,
                                &error))
      << error;
}

}  // namespace
}  // namespace photodoc::layer_ops
