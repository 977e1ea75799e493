/*
 * Tests the effects that work by pointing an element's filter attribute at a filter definition:
 * blur, drop shadow and image adjustments. The caller supplies the filter id, and the effect
 * creates or replaces that filter, sets the reference, and on removal deletes the definition once
 * no element uses it. A filter may be shared by pasted copies or belong to another effect, so many
 * checks are about what must survive. Calls that change nothing add no history step, and the tests
 * undo whole sequences to compare the text with the start.
 */
#include "vector-engine/effects/filter_effects.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Finds an element by its id attribute and gives its markup, or "<missing>" so that a deleted
// filter can be compared like any other result.
std::string markup_of(const Fixture& f, const char* id) {
  const Node* n = testing::by_element_id(f.scene.root, id);
  return n ? to_xml(*n) : std::string("<missing>");
}

// Moves on by one character after each hit, so overlapping matches would be counted as well.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SetBlur, grows_and_shrinks_its_region_then_comes_off_and_undoes_byte_for_byte) {
  Fixture f(R"~(<rect id="e1" width="10" height="10"/>)~");
  const std::string before = f.scene.to_xml();
  const std::uint64_t e1 = f.id("e1");
  BlurResult r = set_blur(f.scene, e1, "e1_blur", 2);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(markup_of(f, "e1_blur"),
            R"~(<filter id="e1_blur"><feGaussianBlur in="SourceGraphic" stdDeviation="2"/></filter>)~");
  EXPECT_EQ(f.attr("e1", "filter"), "url(#e1_blur)");
  // The result carries both node ids: the filter and the blur primitive inside it.
  EXPECT_EQ(r.blur, f.scene.find(r.filter)->children.front().id);
  const std::uint64_t filter = r.filter;

  // The second call edits the same filter node. A deviation of 4 spreads past the default filter
  // region, so a wider one is written; going back to 1.5 takes those four attributes off again.
  r = set_blur(f.scene, e1, "e1_blur", 4);
  EXPECT_EQ(r.filter, filter);
  EXPECT_EQ(markup_of(f, "e1_blur"), R"~(<filter id="e1_blur" x="-50%" y="-50%" width="200%" height="200%">)~"
                                     R"~(<feGaussianBlur in="SourceGraphic" stdDeviation="4"/></filter>)~");
  set_blur(f.scene, e1, "e1_blur", 1.5);
  EXPECT_EQ(markup_of(f, "e1_blur"),
            R"~(<filter id="e1_blur"><feGaussianBlur in="SourceGraphic" stdDeviation="1.5"/></filter>)~");

  r = set_blur(f.scene, e1, "e1_blur", 0);
  EXPECT_TRUE(r.ok && r.removed);
  EXPECT_FALSE(f.has("e1", "filter"));
  EXPECT_EQ(markup_of(f, "e1_blur"), "<missing>");
  const std::size_t steps = f.scene.history.size();
  // Removing a blur that is already gone still reports success and removed, but leaves the history
  // length alone, so undo has no empty step.
  r = set_blur(f.scene, e1, "e1_blur", 0);
  EXPECT_TRUE(r.ok && r.removed);
  EXPECT_EQ(f.scene.history.size(), steps);
  EXPECT_EQ(f.scene.history.back().label, "Blur");

  while (f.scene.position > 0) f.scene.undo();
  // The text matches only if the defs element made by the first blur is gone as well.
  EXPECT_EQ(f.scene.to_xml(), before);
  EXPECT_FALSE(set_blur(f.scene, 999999, "x_blur", 2).ok);
  EXPECT_EQ(set_blur(f.scene, 999999, "x_blur", 2).error, "element gone / not an element");
}

TEST(SetBlur, leaves_filters_that_are_not_its_own_or_still_in_use) {
  // e1 wears a drop shadow; e2 and e3 share e2's blur filter (a pasted copy).
  Fixture f(R"~(<defs><filter id="wexo_dropshadow_e1"><feDropShadow dx="1"/></filter>)~"
            R"~(<filter id="e2_blur"><feGaussianBlur in="SourceGraphic" stdDeviation="2"/></filter></defs>)~"
            R"~(<rect id="e1" filter="url(#wexo_dropshadow_e1)"/><rect id="e2" filter="url(#e2_blur)"/>)~"
            R"~(<rect id="e3" filter="url(#e2_blur)"/>)~");
  const std::size_t steps = f.scene.history.size();
  // The worn filter is a drop shadow and not this element's blur, so a zero deviation has nothing
  // to remove and leaves the reference in place.
  EXPECT_TRUE(set_blur(f.scene, f.id("e1"), "e1_blur", 0).ok);
  EXPECT_EQ(f.scene.history.size(), steps);
  EXPECT_EQ(f.attr("e1", "filter"), "url(#wexo_dropshadow_e1)");

  EXPECT_TRUE(set_blur(f.scene, f.id("e2"), "e2_blur", 0).removed);
  EXPECT_FALSE(f.has("e2", "filter"));
  EXPECT_NE(markup_of(f, "e2_blur"), "<missing>") << "e3 still uses it";
  // e3 wears e2_blur, but the id passed is e3_blur, so the shared filter does not count as its own
  // and is not deleted. The reference stays too, which is what lets the later deviation of 5 find
  // and edit e2_blur.
  EXPECT_TRUE(set_blur(f.scene, f.id("e3"), "e3_blur", 0).ok);
  EXPECT_NE(markup_of(f, "e2_blur"), "<missing>") << "not e3's own filter";

  // A blur over the shadow writes its own filter and leaves the shadow's.
  ASSERT_TRUE(set_blur(f.scene, f.id("e1"), "e1_blur", 3).ok);
  // An element has one filter reference, so the blur takes the shadow's place on it, while the
  // shadow's definition stays in the document.
  EXPECT_EQ(f.attr("e1", "filter"), "url(#e1_blur)");
  EXPECT_NE(markup_of(f, "wexo_dropshadow_e1"), "<missing>");
  // The blur of e3's filter is the one a new deviation changes.
  ASSERT_TRUE(set_blur(f.scene, f.id("e3"), "e3_blur", 5).ok);
  EXPECT_EQ(f.attr("e3", "filter"), "url(#e2_blur)");
  EXPECT_EQ(markup_of(f, "e2_blur"), R"~(<filter id="e2_blur" x="-50%" y="-50%" width="200%" height="200%">)~"
                                     R"~(<feGaussianBlur in="SourceGraphic" stdDeviation="5"/></filter>)~");
}

TEST(DropShadow, writes_its_numbers_and_replaces_its_own_filter) {
  // An empty colour is written as black and opacity is a percentage, so 50 becomes 0.5. Small
  // numbers are written out in full: 1e-9 appears as 0.000000001, with no exponent.
  struct Case {
    DropShadowParams params;
    const char* primitive;
  };
  const Case cases[] = {
      {{2.5, 3, 4, "", 50, false}, R"~(<feDropShadow dx="2.5" dy="3" stdDeviation="4" flood-color="#000000" flood-opacity="0.5"/>)~"},
      {{1e-9, -2, 0, "#ff0000", 100, false}, R"~(<feDropShadow dx="0.000000001" dy="-2" stdDeviation="0" flood-color="#ff0000" flood-opacity="1"/>)~"},
  };
  for (const Case& c : cases) {
    Fixture f(R"~(<rect id="e1"/><rect/>)~");
    FilterEffectResult r = drop_shadow(f.scene, {f.id("e1")}, c.params, {"wexo_dropshadow_e1"});
    ASSERT_TRUE(r.ok) << r.error;
    // Applying the same shadow again must replace the filter of that id; a second definition would
    // leave two elements with one id.
    r = drop_shadow(f.scene, {f.id("e1")}, c.params, {"wexo_dropshadow_e1"});
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(markup_of(f, "wexo_dropshadow_e1"),
              std::string(R"~(<filter id="wexo_dropshadow_e1" x="-50%" y="-50%" width="200%" height="200%">)~") +
                  c.primitive + "</filter>");
    EXPECT_EQ(count_of(f.scene.to_xml(), "<filter"), 1u);
    EXPECT_EQ(f.attr("e1", "filter"), "url(#wexo_dropshadow_e1)");
    EXPECT_EQ(f.scene.history.back().label, "Drop Shadow");
  }
}

TEST(DropShadow, removal_takes_off_only_its_own_filter_and_keeps_one_still_used) {
  Fixture f(R"~(<defs><filter id="wexo_dropshadow_a"><feDropShadow/></filter><filter id="other"/></defs>)~"
            R"~(<rect id="a" filter="url(#wexo_dropshadow_a)"/><rect id="b" filter="url(#wexo_dropshadow_a)"/>)~"
            R"~(<rect id="c" filter="url(#other)"/>)~");
  DropShadowParams off;
  off.remove = true;
  // Ids pair with nodes by position. "a" wears the filter named for it and loses the reference,
  // while "c" wears another one and is left as it was.
  ASSERT_TRUE(drop_shadow(f.scene, {f.id("a"), f.id("c")}, off, {"wexo_dropshadow_a", "wexo_dropshadow_c"}).ok);
  EXPECT_FALSE(f.has("a", "filter"));
  EXPECT_EQ(f.attr("c", "filter"), "url(#other)");
  EXPECT_NE(markup_of(f, "wexo_dropshadow_a"), "<missing>") << "b still uses it";
  EXPECT_NE(markup_of(f, "other"), "<missing>");
  // The id passed is the shared filter that "b" wears. With its last user gone, the definition is
  // deleted too.
  ASSERT_TRUE(drop_shadow(f.scene, {f.id("b")}, off, {"wexo_dropshadow_a"}).ok);
  EXPECT_EQ(markup_of(f, "wexo_dropshadow_a"), "<missing>");
  // Nothing left to remove: no step.
  const std::size_t steps = f.scene.history.size();
  EXPECT_TRUE(drop_shadow(f.scene, {f.id("b")}, off, {"wexo_dropshadow_a"}).ok);
  EXPECT_EQ(f.scene.history.size(), steps);

  // Ids that find no node are dropped first, so a selection of only such ids counts as empty.
  // Supplying fewer filter ids than nodes is an error as well.
  EXPECT_EQ(drop_shadow(f.scene, {999999}, {}, {"x"}).error, "empty selection");
  EXPECT_EQ(drop_shadow(f.scene, {f.id("a"), f.id("b")}, {}, {"x"}).error, "not enough filter ids");
}

TEST(ImageFilter, writes_the_primitives_of_each_setting_in_order) {
  // Contrast turns around mid-grey: intercept = 0.5 - 0.5 * slope, so slope 2.9543726 gives
  // -0.97718631 and contrast -1 gives a flat 0.5. Brightness is the intercept and is held to 1, as
  // 1.7 shows. Saturation is written as 1 + value, so -0.5 becomes 0.5. Settings at zero write no
  // primitive. A blur of 3 keeps the default region and 3.5 widens it. Order matters because each
  // primitive works on the output of the one before.
  struct Case {
    ImageEffectsParams params;
    const char* region;
    const char* primitives;
  };
  const Case cases[] = {
      {{false, false, false, 0, 0.5, 0, 0, false}, "",
       R"~(<feComponentTransfer><feFuncR type="linear" slope="2.9543726" intercept="-0.97718631"/>)~"
       R"~(<feFuncG type="linear" slope="2.9543726" intercept="-0.97718631"/>)~"
       R"~(<feFuncB type="linear" slope="2.9543726" intercept="-0.97718631"/></feComponentTransfer>)~"},
      {{false, false, false, 0, -1, 0, 0, false}, "",
       R"~(<feComponentTransfer><feFuncR type="linear" slope="0" intercept="0.5"/><feFuncG type="linear" slope="0" intercept="0.5"/>)~"
       R"~(<feFuncB type="linear" slope="0" intercept="0.5"/></feComponentTransfer>)~"},
      {{false, false, false, 1.7, 0, -0.5, 0, false}, "",
       R"~(<feComponentTransfer><feFuncR type="linear" slope="1" intercept="1"/><feFuncG type="linear" slope="1" intercept="1"/>)~"
       R"~(<feFuncB type="linear" slope="1" intercept="1"/></feComponentTransfer><feColorMatrix type="saturate" values="0.5"/>)~"},
      {{false, false, false, 0, 0, -1, 3, false}, "",
       R"~(<feColorMatrix type="saturate" values="0"/><feGaussianBlur stdDeviation="3"/>)~"},
      {{true, true, true, 0, 0, 0, 3.5, false}, R"~( x="-50%" y="-50%" width="200%" height="200%")~",
       R"~(<feColorMatrix type="matrix" values="0.21 0.72 0.07 0 0 0.21 0.72 0.07 0 0 0.21 0.72 0.07 0 0 0 0 0 1 0"/>)~"
       R"~(<feColorMatrix type="matrix" values="0.393 0.769 0.189 0 0 0.349 0.686 0.168 0 0 0.272 0.534 0.131 0 0 0 0 0 1 0"/>)~"
       R"~(<feComponentTransfer><feFuncR type="table" tableValues="1 0"/><feFuncG type="table" tableValues="1 0"/>)~"
       R"~(<feFuncB type="table" tableValues="1 0"/></feComponentTransfer><feGaussianBlur stdDeviation="3.5"/>)~"},
  };
  for (const Case& c : cases) {
    Fixture f(R"~(<image id="e1"/>)~");
    ASSERT_TRUE(image_filter(f.scene, {f.id("e1")}, c.params, {"wexo_imgfx_e1"}).ok);
    const std::string markup = markup_of(f, "wexo_imgfx_e1");
    // Compares just the start of the opening tag, because the filter also carries its settings in
    // a further attribute. The primitives are then everything after the first '>'.
    const std::string head = std::string(R"~(<filter id="wexo_imgfx_e1" color-interpolation-filters="sRGB")~") + c.region;
    EXPECT_EQ(markup.substr(0, head.size()), head);
    const std::size_t open_end = markup.find('>');
    EXPECT_EQ(markup.substr(open_end + 1), std::string(c.primitives) + "</filter>");
    EXPECT_EQ(f.attr("e1", "filter"), "url(#wexo_imgfx_e1)");
  }
}

TEST(ImageFilter, keeps_its_settings_and_neutral_settings_remove_it) {
  // e2 names the filter before it exists, so once it is created it has a second user.
  Fixture f(R"~(<image id="e1"/><image id="e2" filter="url(#wexo_imgfx_e1)"/>)~");
  const std::string before = f.scene.to_xml();
  ImageEffectsParams p;
  p.grayscale = true;
  p.brightness = 0.2;
  ASSERT_TRUE(image_filter(f.scene, {f.id("e1")}, p, {"wexo_imgfx_e1"}).ok);
  // The settings are stored on the filter as JSON, with neutral values included, so they can be
  // read back without working them out from the primitives.
  EXPECT_EQ(f.attr("wexo_imgfx_e1", "data-wexo-imgfx"),
            R"~({"grayscale":true,"sepia":false,"invert":false,"brightness":0.2,"contrast":0,"saturation":0,"blur":0})~");
  EXPECT_EQ(f.scene.history.back().label, "Image Effects");
  // Neutral settings take e1's reference off; e2 still shows the filter.
  ASSERT_TRUE(image_filter(f.scene, {f.id("e1")}, {}, {"wexo_imgfx_e1"}).ok);
  EXPECT_FALSE(f.has("e1", "filter"));
  EXPECT_NE(markup_of(f, "wexo_imgfx_e1"), "<missing>");
  // The two image_filter calls were separate steps. The first undo returns e1's reference and the
  // second removes the filter and the defs made for it.
  f.scene.undo();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  EXPECT_EQ(image_filter(f.scene, {f.id("e1"), f.id("e2")}, p, {"x"}).error, "not enough filter ids");
}

}  // namespace
}  // namespace svgscene
