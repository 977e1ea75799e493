/*
 * Breaks one valid document per case and checks the message validate() gives. A table pairs each
 * breakage with its text, and the test makes a fresh document for every row, so no damage carries
 * over. Several rows break more than one rule to pin down which message is reported, so the order
 * of checks inside validate() matters here as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"

namespace photodoc {
namespace {

// A valid 4 x 5 RGB document (Background plus "A" above it) broken by
// `breakage`, and the message validate() must give for it.
struct Case {
  const char* what;
  std::function<void(DivuzDocument&)> breakage;
  // Empty means the document must still be valid.
  std::string message;
  Mode mode = Mode::RGB;
};

// The Background takes id 1 and "A" the next, 2. Bitmap and Indexed cases have no "A" and must use
// background() instead.
PixelLayer& layer_a(DivuzDocument& doc) { return *static_cast<PixelLayer*>(doc.layers.find(2)); }
PixelLayer& background(DivuzDocument& doc) { return *doc.background_layer(); }

std::unique_ptr<DivuzDocument> make(Mode mode) {
  auto doc = DivuzDocument::create(mode, 4, 5, false);
  // These two modes stay with a single layer; for Indexed, add_empty_pixel_layer returns null,
  // which the next line would then dereference.
  if (mode != Mode::Bitmap && mode != Mode::Indexed) {
    PixelLayer* a = add_empty_pixel_layer(*doc, "A", {}, 0);
    a->name = "A";
  }
  return doc;
}

TEST(DocumentInvariants, each_rule_gives_its_message) {
  const Case cases[] = {
      {"valid", [](DivuzDocument&) {}, ""},
      {"no rows", [](DivuzDocument& d) { d.height = 0; }, "empty canvas"},
      {"too wide beats broken layers",
       [](DivuzDocument& d) {
         // Both rules are broken, and the canvas message is the one reported.
         d.width = 30721;
         layer_a(d).planes.pop_back();
       },
       "canvas wider than 30720 px"},
      {"depth 12", [](DivuzDocument& d) { d.depth = 12; }, "depth must be 8 or 16 bits per channel"},
      {"two planes", [](DivuzDocument& d) { layer_a(d).planes.pop_back(); }, "wrong colour plane count (A)"},
      {"later layer wins",
       [](DivuzDocument& d) {
         // Both layers are broken, and the message names A, the later one. Its colour planes no
         // longer fit the 4 x 6 bounds either, yet the alpha message is what remains.
         background(d).planes.pop_back();
         layer_a(d).bounds = {0, 0, 4, 6};
       },
       "alpha plane size != bounds (A)"},
      {"plane message comes after bounds message",
       [](DivuzDocument& d) {
         layer_a(d).bounds = {};
         // Without an alpha plane there is no alpha message to take the place of the one about
         // colour planes.
         layer_a(d).alpha.reset();
       },
       "colour plane size != bounds (A)"},
      {"mask size",
       [](DivuzDocument& d) {
         layer_a(d).mask.emplace();
         layer_a(d).mask->bounds = {0, 0, 2, 2};
       },
       "layer mask plane size != mask bounds (A)"},
      {"background with alpha",
       [](DivuzDocument& d) { background(d).alpha = Plane8::allocate(4, 5); },
       "Background with alpha (Background)"},
      {"two backgrounds",
       [](DivuzDocument& d) {
         layer_a(d).background = true;
         // A Background with alpha has a message of its own, so the alpha goes to leave just the
         // duplicate.
         layer_a(d).alpha.reset();
       },
       "more than one Background"},
      {"background not at the bottom",
       [](DivuzDocument& d) { d.layers.move(1, 0, -1); },
       "Background is not the bottom root layer"},
      {"background bounds",
       [](DivuzDocument& d) {
         PixelLayer& bg = background(d);
         // The planes are made to fit the new 4 x 6 bounds, so only the comparison with the 4 x 5
         // canvas fails.
         bg.allocate_planes({0, 0, 4, 6}, 3, false, 255, 0);
       },
       "Background bounds != canvas"},
      {"alpha channel size",
       [](DivuzDocument& d) { d.alpha_channels.push_back({"Alpha 1", Plane8::allocate(4, 4), 0, 0, false}); },
       "alpha channel 'Alpha 1' is not canvas-sized"},
      {"selection outside",
       [](DivuzDocument& d) { d.selection.bounds = {0, 0, 5, 5}; },
       "selection rect outside the canvas"},
      {"selection mask size",
       [](DivuzDocument& d) {
         // The rect lies inside the canvas; the fault is in the mask alone, which is 2 x 3 for a 2
         // x 2 rect.
         d.selection.bounds = {0, 0, 2, 2};
         d.selection.mask = Plane8::allocate(2, 3);
       },
       "selection mask is not rect-sized"},
      {"mask without rect", [](DivuzDocument& d) { d.selection.mask.emplace(); }, "selection mask without a rect"},
      {"active layer", [](DivuzDocument& d) { d.active_layer = 99; }, "active layer id does not exist"},
      {"active layer 0 is fine", [](DivuzDocument& d) { d.active_layer = 0; }, ""},
      {"16-bit without twins", [](DivuzDocument& d) { d.depth = 16; },
       "16-bit document: layer without deep planes (A)"},
      {"8-bit with twins",
       [](DivuzDocument& d) { background(d).promote_to_deep(); },
       "8-bit document: layer carries deep planes (Background)"},
      {"16-bit deep alpha missing",
       [](DivuzDocument& d) {
         // Converting first gives every layer proper twins, so the one removed next is the only
         // thing wrong.
         convert_depth(d, 16);
         layer_a(d).deep_alpha.reset();
       },
       "deep alpha present iff alpha is (A)"},
      {"16-bit twin size",
       [](DivuzDocument& d) {
         convert_depth(d, 16);
         // One column short of the layer's 4 x 5.
         layer_a(d).deep_planes[1] = Plane16::allocate(4, 4);
       },
       "deep plane size != bounds (A)"},
      {"indexed with a group",
       [](DivuzDocument& d) { d.layers.insert(std::make_unique<GroupLayer>(), 0, -1); },
       "Indexed documents hold exactly one layer", Mode::Indexed},
      {"indexed transparent",
       [](DivuzDocument& d) {
         PixelLayer& only = background(d);
         // Clearing the flag keeps the Background-with-alpha rule out of it, and the new alpha has
         // the right size.
         only.background = false;
         only.alpha = Plane8::allocate(4, 5);
       },
       "Indexed layer cannot be transparent", Mode::Indexed},
      {"bitmap mask",
       [](DivuzDocument& d) {
         background(d).mask.emplace();
         // Gives the mask a plane that fits its bounds, so the mode is the only objection.
         background(d).mask->ensure_covers({0, 0, 1, 1});
       },
       "Bitmap layer cannot have a mask", Mode::Bitmap},
      {"bitmap alpha channel",
       [](DivuzDocument& d) { d.alpha_channels.push_back({"x", Plane8::allocate(4, 5), 0, 0, false}); },
       "Bitmap documents have no alpha channels", Mode::Bitmap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = make(c.mode);
    c.breakage(*doc);
    // A marker that shows whether the string was written: a valid document must leave it alone.
    std::string message = "untouched";
    const bool ok = doc->validate(&message);
    EXPECT_EQ(ok, c.message.empty());
    EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message);
    // The message is optional, and leaving it out must not change the result.
    EXPECT_EQ(doc->validate(nullptr), ok);
  }
}

// After the move the root list has a single entry, the group, with the one pixel layer inside it.
// That is still refused, so counting roots alone would not be enough.
TEST(DocumentInvariants, indexed_pixel_layer_inside_a_group) {
  auto doc = DivuzDocument::create(Mode::Indexed, 2, 2, false);
  auto group_id = doc->layers.insert(std::make_unique<GroupLayer>(), 0, -1);
  std::unique_ptr<Layer> bg = doc->layers.take(1);
  // Inside a group the layer is no longer the bottom root, so it must not keep the Background
  // flag.
  static_cast<PixelLayer&>(*bg).background = false;
  doc->layers.insert(bg, group_id, 0);
  std::string message;
  EXPECT_FALSE(doc->validate(&message));
  EXPECT_EQ(message, "Indexed documents hold exactly one layer");
}

}  // namespace
}  // namespace photodoc
