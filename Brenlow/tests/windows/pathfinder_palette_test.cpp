// The Pathfinder palette over a real vector window: the enabled buttons,
// hint and tooltips for each kind of selection, the window's cached counts,
// the two entry points a click takes and the counts asked again after an
// operation, the face without a document, and the icons in drawn pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoPathfinderRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/palettes/WexoPathfinderPaletteView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "platform/atomic_file.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

// Runs the Pathfinder palette against an open SVG document whose shapes cover the cases that
// matter: overlapping rectangles, a text, and a group of three. A test changes the engine's
// selection, calls refresh() so the view reads it again, and then compares the buttons, hint,
// tooltips and counts. Clicks go through to the engine and are checked by the undo cursor and
// label. The icon test needs no document and looks at rendered pixels instead.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"30\" y=\"30\" width=\"40\" height=\"40\" fill=\"#00ff00\"/>"
    "<rect id=\"c\" x=\"50\" y=\"20\" width=\"40\" height=\"40\" fill=\"#0000ff\"/>"
    "<text id=\"t\" x=\"10\" y=\"150\" font-size=\"20\">Hi</text>"
    "<g id=\"g\"><rect id=\"g1\" x=\"100\" y=\"100\" width=\"20\" height=\"20\"/>"
    "<rect id=\"g2\" x=\"110\" y=\"110\" width=\"20\" height=\"20\"/>"
    "<rect id=\"g3\" x=\"120\" y=\"100\" width=\"20\" height=\"20\"/></g>"
    "</g></svg>";

class PathfinderPalette : public VectorPaletteFixture {
 protected:
  // The base fixture sets up first, since opening the document relies on it.
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "shapes.svg");
  }

  // The master's selection only: the palette reads it from the engine.
  void select(const std::vector<std::string>& ids) { select_without_record(ids); }
  // Names come out in the order of WexoPathfinderOp::all(), not in the order of the buttons on
  // screen, so the expected lists must keep that order too.
  std::vector<std::string> enabled_ops(const WexoPathfinderPaletteView& view) {
    std::vector<std::string> out;
    for (const WexoPathfinderOp& op : WexoPathfinderOp::all()) {
      if (view.button(op.op)->isEnabled()) out.push_back(op.op);
    }
    return out;
  }
};

// Compared as a whole vector, so a new or moved operation in WexoPathfinderOp::all() needs the
// same change here.
const std::vector<std::string> kAll = {"unite", "subtract", "subtract_back", "intersect", "exclude",
                                       "divide", "trim",    "merge",         "crop"};

TEST_F(PathfinderPalette, selections_enable_the_operations_they_are_valid_for) {
  WexoPathfinderPaletteView view(*manager_);
  struct Case {
    std::vector<std::string> ids;
    std::vector<std::string> enabled;
    std::string hint;
    std::string divide_help_tail;
  };
  const std::vector<std::string> all_but_divide = {"unite", "subtract", "subtract_back", "intersect",
                                                   "exclude", "trim", "merge", "crop"};
  // What counts is the number of operands, not of selected items: the single group g stands for
  // its 3 rectangles and so enables the same operations as a, b and c together. Divide needs
  // exactly two, and a text among the selection disables everything even though two objects are
  // selected.
  const Case cases[] = {
      {{"a"}, {}, "Select at least two objects, or a group holding two or more.",
       " — select at least two objects, or a group holding two or more"},
      {{"a", "t"}, {}, "One of the selected objects has no geometry to combine.",
       " — every selected object must carry geometry (use Create Outlines on text first)"},
      {{"a", "b"}, kAll, "2 objects selected.", ""},
      {{"a", "b", "c"}, all_but_divide, "3 objects selected.", " — Divide works on exactly two objects"},
      {{"g"}, all_but_divide, "1 group selected — its 3 objects are the operands.",
       " — Divide works on exactly two objects (this group holds 3)"},
  };
  for (const Case& c : cases) {
    select(c.ids);
    // select() changes the engine's selection without telling the view, so the face is stale until
    // this call.
    view.refresh();
    EXPECT_EQ(enabled_ops(view), c.enabled) << c.hint;
    EXPECT_EQ(view.hintLabel()->text().toStdString(), c.hint);
    const WexoPathfinderOp& divide = *WexoPathfinderOp::find("divide");
    // The tooltip is the operation's own blurb plus the reason it is disabled; for an enabled
    // button the tail is empty.
    EXPECT_EQ(view.button("divide")->toolTip().toStdString(), divide.blurb + c.divide_help_tail) << c.hint;
    // The window's menu rows read the same counts.
    EXPECT_EQ(controller().roads().pathfinder_roads().cachedOperands(), view.face().counts) << c.hint;
  }
  select({"a"});
  view.refresh();
  // Spelled out in full, unlike the divide check above, so that a change to the blurb itself is
  // noticed.
  EXPECT_EQ(view.button("unite")->toolTip().toStdString(),
            "Unite — merge the selected objects into a single shape — select at least two objects, or a group "
            "holding two or more");
}

TEST_F(PathfinderPalette, a_click_runs_its_entry_point_and_the_counts_follow_the_result) {
  WexoPathfinderPaletteView view(*manager_);
  select({"a", "b"});
  view.refresh();
  // Taken before the click, so the growth checked below can only come from the operation.
  const auto steps = master().undoCursor();
  ASSERT_TRUE(view.button("subtract_back")->isEnabled());
  view.button("subtract_back")->click();
  EXPECT_EQ(view.tick(), 1);
  EXPECT_GT(master().undoCursor(), steps);
  EXPECT_EQ(master().undoLabel(), "Pathfinder subtract_back");
  // The result alone is selected: nothing to combine any more.
  EXPECT_LE(view.face().counts.total, 1);
  EXPECT_TRUE(enabled_ops(view).empty());

  select({"g"});
  view.refresh();
  ASSERT_TRUE(view.button("trim")->isEnabled());
  view.button("trim")->click();
  EXPECT_EQ(view.tick(), 2);
  EXPECT_EQ(master().undoLabel(), "Pathfinder trim");
}

TEST_F(PathfinderPalette, without_a_document_everything_is_disabled_and_says_why) {
  // Cleared before the view is built, so its very first face is the one without a document. The
  // document itself stays open, which is why master() can still be read below.
  manager_->setActiveDoc(nullptr);
  WexoPathfinderPaletteView view(*manager_);
  EXPECT_FALSE(view.isEnabled());
  EXPECT_TRUE(enabled_ops(view).empty());
  EXPECT_EQ(view.hintLabel()->text().toStdString(), "Open a document to use the Pathfinder.");
  for (const WexoPathfinderOp& op : WexoPathfinderOp::all()) {
    EXPECT_EQ(view.button(op.op)->toolTip().toStdString(), op.blurb + " — no document is open");
  }
  // A click on a disabled face runs nothing.
  const auto steps = master().undoCursor();
  // QAbstractButton::click() does nothing on a disabled button, so the undo cursor must not move.
  view.button("unite")->click();
  EXPECT_EQ(master().undoCursor(), steps);
  manager_->setActiveDoc(document_->doc_gui);
  select({"a", "b"});
  view.refresh();
  EXPECT_TRUE(view.isEnabled());
  EXPECT_EQ(enabled_ops(view), kAll);
}

TEST(PathfinderIcons, each_operation_draws_its_area) {
  ensure_qt_test_application();
  QPalette palette;
  palette.setColor(QPalette::WindowText, Qt::black);
  // Points (in icon points) in A only, in the overlap, in B only, outside both.
  struct Probe {
    double x, y;
  };
  // The two shapes overlap in the middle, A towards the lower left and B towards the upper right.
  const Probe a_only{3, 14}, overlap{11, 8}, b_only{18, 3}, outside{3, 2};
  // The icon is rendered at 4 pixels per point, so the probe (11, 8) reads pixel (44, 32).
  auto alpha = [&](const std::string& op, Probe at) {
    const QImage image = WexoPathfinderPaletteView::icon(op, true, palette, 4).toImage();
    return qAlpha(image.pixel(static_cast<int>(at.x * 4), static_cast<int>(at.y * 4)));
  };
  struct Case {
    const char* op;
    bool a, both, b;
  };
  const Case cases[] = {
      {"unite", true, true, true},     {"subtract", true, false, false},  {"subtract_back", false, false, true},
      {"intersect", false, true, false}, {"exclude", true, false, true}, {"trim", true, true, true},
      {"crop", false, true, false},
  };
  for (const Case& c : cases) {
    // Outside the overlap, an area that is not part of the result must be fully clear. The overlap
    // is only required to stay at or below 200 then, which leaves room for a faint mark.
    EXPECT_EQ(alpha(c.op, a_only) > 0, c.a) << c.op;
    EXPECT_EQ(alpha(c.op, overlap) > 200, c.both) << c.op;
    EXPECT_EQ(alpha(c.op, b_only) > 0, c.b) << c.op;
    EXPECT_EQ(alpha(c.op, outside), 0) << c.op;
  }
  // Divide: the faces faint, the overlap full.
  EXPECT_LT(alpha("divide", a_only), 120);
  // Together with the check above this holds the face between 41 and 119: visible, yet clearly
  // weaker than the overlap.
  EXPECT_GT(alpha("divide", a_only), 40);
  EXPECT_GT(alpha("divide", overlap), 200);
  // A disabled icon is drawn paler.
  const QImage off = WexoPathfinderPaletteView::icon("unite", false, palette, 4).toImage();
  // This is the overlap probe again, where the enabled unite icon was above 200.
  EXPECT_LT(qAlpha(off.pixel(44, 32)), 200);
}

}  // namespace
}  // namespace brenlow
