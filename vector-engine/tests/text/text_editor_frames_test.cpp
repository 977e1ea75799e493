/*
 * Checks the editor on area text: moving and resizing the frame, fitting its height, sizing a
 * headline to its width, and reading and writing the dialog options. Laying out lines needs the
 * area_measure callback, and without it set_area_box does nothing and content_height gives -1.
 * Changes go into the editor's own step in ed.tx, except for previews, which record into a
 * transaction that the caller owns and rolls back. Calls made before a flush share one history
 * entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/number_text.h"
#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

TEST(TextEditorFrames, boxes_move_the_text_and_its_frame_rectangle) {
  // The frame refers to the rectangle through data-wexo-area-shape, so one call has to keep both
  // elements in line.
  SceneFixture f(R"(<rect id="r" x="0.5" y="0.5" width="49" height="49"/>
                    <text id="t" font-size="20" data-wexo-area="50,50" data-wexo-area-shape="#r" data-wexo-text="ab"/>)");
  TextEditor ed(f.scene, f.id("t"));
  ed.set_area_box(10, 20, 200, 100);
  EXPECT_FALSE(ed.tx.has_value());  // no measuring callback: nothing
  ed.area_measure = testing::half_em;
  ed.set_area_box(10, 20, 200, 100);
  EXPECT_EQ(f.attr("t", "x"), "10");
  EXPECT_EQ(f.attr("t", "y"), "20");
  EXPECT_EQ(f.attr("t", "data-wexo-area"), "200,100");
  // The rectangle sits half a unit inside the frame on each side: its position is 10 + 0.5 and its
  // width 200 - 1 = 199.
  EXPECT_EQ(f.attr("r", "x"), "10.5");
  EXPECT_EQ(f.attr("r", "y"), "20.5");
  EXPECT_EQ(f.attr("r", "width"), "199");
  EXPECT_EQ(f.attr("r", "height"), "99");
  // The first baseline lies 16 below the top of the frame, so it is 20 + 16 = 36.
  EXPECT_EQ(testing::by_element_id(f.scene.root, "t")->children.at(0).attr("y"), "36");
  // Sizes under 1, negative ones included, are raised to 1. The rectangle would then be 1 - 1 = 0
  // wide, but it is held at 1 as well.
  ed.set_area_box(0, 0, 0.5, -3);
  EXPECT_EQ(f.attr("t", "data-wexo-area"), "1,1");
  EXPECT_EQ(f.attr("r", "width"), "1");
  ed.flush();
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Text");
}

TEST(TextEditorFrames, previews_record_into_the_callers_transaction) {
  SceneFixture f(R"(<text id="t" font-size="20" data-wexo-area="50,50" data-wexo-text="ab"/>)");
  const std::string before = f.scene.to_xml();
  TextEditor ed(f.scene, f.id("t"));
  ed.area_measure = testing::half_em;
  Transaction preview = f.scene.begin("move-preview", true);
  // The preview changes the scene at once but leaves ed.tx empty, so the caller's rollback alone
  // is enough to restore the document.
  EXPECT_TRUE(ed.preview_area_resize(preview, 5, 5, 80, 80));
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_TRUE(preview.open);
  EXPECT_EQ(f.attr("t", "data-wexo-area"), "80,80");
  preview.rollback();
  EXPECT_EQ(f.scene.to_xml(), before);
  // With a step of its own open the editor refuses to preview, which keeps two transactions from
  // changing the same text at once.
  ed.ensure_tx();
  Transaction again = f.scene.begin("move-preview", true);
  EXPECT_FALSE(ed.preview_area_resize(again, 5, 5, 80, 80));
}

TEST(TextEditorFrames, only_frames_outside_threads_and_rows_can_be_fitted) {
  SceneFixture f(R"(<text id="head" data-wexo-area="50,50" data-wexo-thread-next="tail"/>
                    <text id="tail" data-wexo-area="50,50"/>
                    <text id="dangling" data-wexo-area="50,50" data-wexo-thread-next="nowhere"/>
                    <text id="rows" data-wexo-area="50,50" data-wexo-rows="2"/>
                    <text id="one-row" data-wexo-area="50,50" data-wexo-rows="1.9"/>
                    <text id="span" data-wexo-area="50,50" data-wexo-rowspan="0.5"/>
                    <text id="point"/>)");
  struct Case {
    const char* id;
    // A frame is in a thread if it points to an existing frame or is pointed to by one, so tail
    // fails without any attribute of its own, while the missing target leaves dangling free. A row
    // count of 1.9 still counts as a single row. A rowspan blocks fitting even at 0.5, and point
    // has no frame at all.
    bool fits;
  } cases[] = {{"head", false}, {"tail", false}, {"dangling", true}, {"rows", false},
               {"one-row", true}, {"span", false}, {"point", false}};
  for (const Case& c : cases) EXPECT_EQ(TextEditor(f.scene, f.id(c.id)).area_can_fit(), c.fits) << c.id;
}

TEST(TextEditorFrames, fitting_sets_the_height_the_lines_need) {
  // Two lines at baselines 16 and 40: the second reaches 40 - 16 + 24 = 48.
  struct Case {
    const char* height;
    bool fitted;
    const char* area;
  } cases[] = {{"48.004", false, "100,48.004"}, {"48.05", true, "100,48"}, {"20", true, "100,48"}};
  for (const Case& c : cases) {
    SceneFixture f(std::string(R"(<text id="t" font-size="20" data-wexo-area="100,)") + c.height +
                   R"(" data-wexo-text="abcd efgh ijkl"/>)");
    TextEditor ed(f.scene, f.id("t"));
    // Without a measuring callback there are no lines to add up, and -1 reports that the height is
    // unknown.
    EXPECT_EQ(ed.content_height(), -1);
    ed.area_measure = testing::half_em;
    EXPECT_DOUBLE_EQ(ed.content_height(), 48);
    EXPECT_EQ(ed.area_overflow(), std::string(c.height) == "20");
    EXPECT_EQ(ed.fit_area_to_content(), c.fitted) << c.height;
    EXPECT_EQ(f.attr("t", "data-wexo-area"), c.area);
  }
  // Insets count, and the whole height is used however tall the frame was.
  SceneFixture inset(R"(<text id="t" font-size="20" data-wexo-area="100,10" data-wexo-inset="5" data-wexo-text="ab"/>)");
  TextEditor ed(inset.scene, inset.id("t"));
  ed.area_measure = testing::half_em;
  EXPECT_DOUBLE_EQ(ed.content_height(), 5 + 24 + 5);  // one line of leading between the insets
}

TEST(TextEditorFrames, headlines_grow_to_the_frame_width) {
  // Any text measures 100 at size 16, in proportion to the size.
  const AreaMeasureFn linear = [](const std::string&, const AreaFont& font) { return font.size * 100 / 16; };
  struct Case {
    const char* story;
    const char* attrs;
    // A 400 wide frame gives 400 / 100 * 16 = 64. Two insets of 10 and an indent of 30 leave 350,
    // which gives 56. The 100000 wide frame would need 16000 and stops at the limit of 1296. The
    // value -1 means that no size applies: the story is blank, has more than one paragraph or
    // carries stored character styles.
    double size;
  } cases[] = {
      {"Headline ", R"(data-wexo-area="400,50")", 64},
      {"Headline", R"(data-wexo-area="400,50" data-wexo-inset="10" data-wexo-indent-left="30")", 56},
      {"Headline", R"(data-wexo-area="100000,50")", 1296},
      {"   ", R"(data-wexo-area="400,50")", -1},
      {"Head\nline", R"(data-wexo-area="400,50")", -1},
      {"Headline", R"(data-wexo-area="400,50" data-wexo-charstyles="W3sicyI6MCwiZSI6MSwic3QiOnsiZnMiOiIzMCJ9fV0=")",
       -1},
  };
  for (const Case& c : cases) {
    SceneFixture f(std::string(R"(<text id="t" font-size="16" )") + c.attrs + " data-wexo-text=\"" + c.story + "\"/>");
    TextEditor ed(f.scene, f.id("t"));
    ed.area_measure = linear;
    EXPECT_DOUBLE_EQ(ed.headline_font_size(), c.size) << c.story << " " << c.attrs;
    EXPECT_EQ(ed.fit_headline(), c.size > 0) << c.story << " " << c.attrs;
    ed.flush();
    if (c.size > 0) {
      ASSERT_EQ(f.scene.history.size(), 1u);
      EXPECT_EQ(f.scene.history[0].label, "Fit Headline");
      EXPECT_DOUBLE_EQ(leading_number(f.attr("t", "font-size")), c.size);
      // A new editor reads the size back from the scene and finds nothing to change; this also
      // holds for the size that stopped at the limit.
      EXPECT_FALSE(TextEditor(f.scene, f.id("t")).fit_headline());  // already fitted
    }
  }
}

TEST(TextEditorFrames, dialog_values_read_and_write_the_frame_attributes) {
  SceneFixture f(R"(<text id="t" data-wexo-area="200,100" data-wexo-inset="10" data-wexo-valign="middle"
                          data-wexo-firstbaseline="fixed:7.5" data-wexo-text="x"/>)");
  TextEditor ed(f.scene, f.id("t"));
  const AreaTypeValues read = ed.area_type_options();
  // The single inset of 10 is read as four equal sides, and "fixed:7.5" is split into the mode and
  // its minimum.
  EXPECT_EQ(read, (AreaTypeValues{200, 100, 10, 10, 10, 10, "middle", "fixed", 7.5}));
  ed.area_measure = testing::half_em;

  // The cases share one editor, so each starts from the attributes the previous one left, and
  // their order matters. Setting only the left inset keeps 10 on the other sides and writes all
  // four, and equal sides shrink back to one number. Default values such as inset 0, valign top
  // and the legacy baseline remove the attribute instead of being written.
  struct Case {
    void (*set)(AreaTypeOptions&);
    const char* attr;
    const char* value;  // null: removed
  } cases[] = {
      {[](AreaTypeOptions& o) { o.inset_left = 5; }, "data-wexo-inset", "10,10,10,5"},
      {[](AreaTypeOptions& o) { o.inset_top = o.inset_right = o.inset_bottom = o.inset_left = 10; }, "data-wexo-inset",
       "10"},
      {[](AreaTypeOptions& o) { o.inset = 0; }, "data-wexo-inset", nullptr},
      {[](AreaTypeOptions& o) { o.inset = 3.333; }, "data-wexo-inset", "3.33"},
      {[](AreaTypeOptions& o) { o.valign = "top"; }, "data-wexo-valign", nullptr},
      {[](AreaTypeOptions& o) { o.valign = "bottom"; }, "data-wexo-valign", "bottom"},
      {[](AreaTypeOptions& o) {
         o.first_baseline = "fixed";
         o.first_baseline_min = 12;
       },
       "data-wexo-firstbaseline", "fixed:12"},
      {[](AreaTypeOptions& o) { o.first_baseline = "cap"; }, "data-wexo-firstbaseline", "cap"},
      {[](AreaTypeOptions& o) { o.first_baseline = "legacy"; }, "data-wexo-firstbaseline", nullptr},
      {[](AreaTypeOptions& o) {
         o.width = 0.5;
         o.height = 80;
       },
       "data-wexo-area", "1,80"},
  };
  for (const Case& c : cases) {
    // Fields left unset in the options leave their attributes as they are, so each case changes
    // only what its function sets.
    AreaTypeOptions options;
    c.set(options);
    EXPECT_TRUE(ed.set_area_type_options(options)) << c.attr;
    if (c.value != nullptr) {
      EXPECT_EQ(f.attr("t", c.attr), c.value);
    } else {
      EXPECT_FALSE(f.has("t", c.attr)) << c.attr;
    }
  }
  ed.flush();
  EXPECT_EQ(f.scene.history.size(), 1u);
  // Width 1 and valign bottom are what the cases above ended with, so nothing differs and no step
  // may be opened.
  AreaTypeOptions same;
  same.width = 1;
  same.valign = "bottom";
  EXPECT_FALSE(ed.set_area_type_options(same));
  EXPECT_FALSE(ed.tx.has_value());
  // The last baseline case removed the attribute, and a missing attribute reads as legacy.
  EXPECT_EQ(ed.area_type_options().first_baseline, "legacy");
}

}  // namespace
}  // namespace svgscene
