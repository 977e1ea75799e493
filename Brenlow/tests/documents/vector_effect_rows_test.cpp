// The path effects of a vector window's Effect menu run after their dialog
// has closed, one undo step each, and a change becomes the last effect that
// Apply Last Effect (and Filter ▸ Last Filter) names and runs again.

#include <cairo.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/vector/WexoPathEffectDialogWidgets.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using L = WexoLastFilter;

// A square and, well apart, a path.
const char* kShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"20\" y=\"20\" width=\"60\" height=\"60\" fill=\"#ff0000\"/>"
    "<path id=\"b\" d=\"M140 20 L190 20 L190 80 L140 80 Z\" fill=\"#0000ff\"/>"
    "</g></svg>";

// Searches the application's whole widget list, because perform_item hands no dialog back to the
// test. The visibility check matters: a dialog that has closed but still exists as a widget is
// passed over, so null means that none is on screen. Tests therefore use this both to fetch the
// dialog and to prove it closed.
WexoPathEffectDialogWidget* open_dialog() {
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* d = dynamic_cast<WexoPathEffectDialogWidget*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// Finds the button by its object name and does not check the result, so the name must belong to a
// QPushButton inside this dialog. The click runs connected handlers at once, but work they
// postpone needs a later run_events_for.
void press(WexoPathEffectDialogWidget* dialog, const char* button) { dialog->findChild<QPushButton*>(button)->click(); }

// Adds to the menu fixture the care of two pieces of shared state that outlive a test: the last
// filter record and the preferences. Both are put back around each test, so the tests can run in
// any order.
class VectorEffectRows : public VectorMenuRowsFixture {
 protected:
  void SetUp() override {
    VectorMenuRowsFixture::SetUp();
    // Tests here check that the record is absent, so one left by an earlier test would make them
    // fail.
    reset_last_filter_record();
    // Held by value, so later calls to set_units do not alter what TearDown restores.
    saved_settings_ = utilities::CRPrefUIObj::shared().settings();
    // The windows' menu bars show the built menu.
    if (WexoMenuBuilder* menus = WexoMenuBuilder::current(); menus && !menus->built()) menus->build_main_menu();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, possibly with its dialog still open. Cancelling closes
    // it without running the effect, before the base class tears down the rest.
    if (WexoPathEffectDialogWidget* d = open_dialog()) press(d, "wexo.vector.cancel");
    utilities::CRPrefUIObj::shared().set_settings(saved_settings_);
    reset_last_filter_record();
    VectorMenuRowsFixture::TearDown();
  }

  Document* open(const char* name, const char* text = kShapes) { return open_svg(text, name); }

  // The text a row of the window's menu bar reads once its menu validated.
  static std::string row_text(QWidget* window, const char* english) {
    // Must come before the text is read, since validation is what rewrites the row's title. The
    // row is looked up by its wexo_english_title property, which keeps the built title: "Apply
    // Last Effect" is still found while it reads "Last Filter".
    WexoMenuBuilder::refresh_enabled_states(window);
    for (QAction* action : window->findChildren<QAction*>()) {
      if (action->property("wexo_english_title").toString() == english) return action->text().toStdString();
    }
    // A missing row yields a readable string, so the comparison in the test fails with a clear
    // message instead of a null dereference.
    return "(no row)";
  }

  // Changes one field on a copy of the current settings, so the other preferences keep their
  // values. TearDown undoes it.
  void set_units(const char* units) {
    utilities::CRSettings next = utilities::CRPrefUIObj::shared().settings();
    next.units = units;
    utilities::CRPrefUIObj::shared().set_settings(std::move(next));
  }

  utilities::CRSettings saved_settings_;
  WexoMenuBuilder builder_;
};

TEST_F(VectorEffectRows, roughen_runs_after_its_dialog_and_apply_last_effect_repeats_it) {
  Document* document = open("shapes.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // Validates afresh on each call, so the answer follows the selection and the record as they are
  // at that moment.
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };

  // Nothing recorded yet: the row reads Last Filter, is off, and does nothing.
  select(document, 2);
  EXPECT_FALSE(enabled("x_last_filter"));
  EXPECT_EQ(row_text(window, "Apply Last Effect"), "Last Filter");
  // Performs the command although its row is off. This goes past the menu state and shows that the
  // command itself does nothing without a record.
  builder_.perform_item(row("x_last_filter"), window);
  run_events_for(30ms);
  EXPECT_EQ(master.undoCursor(), 0);

  ASSERT_TRUE(enabled("x_roughen_path"));
  builder_.perform_item(row("x_roughen_path"), window);
  WexoPathEffectDialogWidget* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window()->windowTitle().toStdString(), "Roughen");
  // The dialog's untouched default, which returns below as the first number of the recorded
  // Roughen{10, 3, 0}.
  EXPECT_EQ(dialog->findChild<QLineEdit*>("wexo.roughen.detail")->text(), "10");
  press(dialog, "wexo.vector.ok");
  EXPECT_EQ(master.undoCursor(), 0) << "the engine runs after the dialog has closed";
  run_events_for(50ms);
  EXPECT_EQ(open_dialog(), nullptr);
  ASSERT_EQ(master.undoStackLabels(), std::vector<std::string>{"Roughen"});
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(last_filter_record());
  EXPECT_EQ(*last_filter_record(), L(L::Roughen{10, 3, 0}));

  // Both rows of x_last_filter now offer it, enabled with the selection.
  EXPECT_EQ(row_text(window, "Apply Last Effect"), "Apply Roughen");
  EXPECT_EQ(row_text(window, "Last Filter"), "Apply Roughen");
  ASSERT_TRUE(enabled("x_last_filter"));
  // Taken between the two runs. Comparing it with the document after the replay shows that the
  // second step really changed the paths and did not merely add a label.
  const std::string once = master.serializeMaster().value_or("");
  builder_.perform_item(row("x_last_filter"), window);
  run_events_for(50ms);
  EXPECT_EQ(master.undoStackLabels(), (std::vector<std::string>{"Roughen", "Roughen"}));
  EXPECT_NE(master.serializeMaster().value_or(""), once);
  EXPECT_EQ(*last_filter_record(), L(L::Roughen{10, 3, 0})) << "a replay records nothing";

  // The number is how many objects get selected: 0 clears the selection, 1 takes the square and 2
  // takes both shapes.
  select(document, 0);
  EXPECT_FALSE(enabled("x_roughen_path"));
  EXPECT_FALSE(enabled("x_last_filter")) << "off exactly when Roughen is";
}

TEST_F(VectorEffectRows, nothing_eligible_is_logged_and_keeps_the_document_and_the_record) {
  Document* document = open("shapes.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // A value that no step below would record, so finding Twirl{30} at the end proves that none of
  // the attempts replaced it.
  record_last_filter(L::Twirl{30});
  korvi::testing::LogCapture log;

  // The selection goes while the dialog is open.
  select(document, 1);
  builder_.perform_item(row("x_roughen_path"), window);
  WexoPathEffectDialogWidget* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  // The row was valid when the dialog opened, so the empty selection is met only when the effect
  // runs after OK.
  select(document, 0);
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_EQ(open_dialog(), nullptr);
  EXPECT_TRUE(log.contains("WARN x_roughen_path: nothing eligible in the selection"));

  // A replay with nothing selected names the replayed effect.
  builder_.perform_item(row("x_last_filter"), window);
  run_events_for(50ms);
  // The message carries both the command that was performed and, in brackets, the effect it stood
  // for.
  EXPECT_TRUE(log.contains("WARN x_last_filter (Twirl): nothing eligible in the selection"));

  // Punk & Bloat at its default 0 changes nothing.
  select(document, 2);
  builder_.perform_item(row("x_filter_punk_bloat"), window);
  ASSERT_NE(dialog = open_dialog(), nullptr);
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  EXPECT_TRUE(log.contains("WARN x_filter_punk_bloat: nothing eligible in the selection"));

  // A Detail Roughen cannot use is refused in the dialog, which stays open.
  builder_.perform_item(row("x_roughen_path"), window);
  ASSERT_NE(dialog = open_dialog(), nullptr);
  dialog->findChild<QLineEdit*>("wexo.roughen.detail")->setText("0");
  press(dialog, "wexo.vector.ok");
  // Gives a postponed close or effect time to happen, so the checks that follow would notice it.
  run_events_for(50ms);
  // Compares pointers: it must be the same dialog still open, not a fresh one.
  ASSERT_EQ(open_dialog(), dialog);
  EXPECT_FALSE(dialog->findChild<QLabel*>("wexo.effect.refusal")->isHidden());
  press(dialog, "wexo.vector.cancel");
  run_events_for(30ms);
  EXPECT_EQ(open_dialog(), nullptr);

  // Covers all the attempts above at once: none of them made an undo step.
  EXPECT_EQ(master.undoCursor(), 0);
  EXPECT_EQ(*last_filter_record(), L(L::Twirl{30}));
}

// A Detail that would give a path more than a million points is refused
// with a sentence before the engine runs.
TEST_F(VectorEffectRows, roughen_refuses_a_path_that_would_get_too_many_points) {
  // The square's outline is 4 × 5000 = 20000 units long. A Detail of 0.01 would give 20000 / 0.01
  // = 2 million points, over the limit, while a Detail of 1 gives 20000.
  Document* document = open("large.svg",
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                            "<path d=\"M0 0 H5000 V5000 H0 Z\" fill=\"#00ff00\"/></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, 1);
  korvi::testing::LogCapture log;
  struct Case {
    const char* detail;
    bool refused;
  };
  // The refused case has to come first: it expects an undo cursor of 0 and no record, and the
  // accepted case then moves the cursor to 1.
  for (const Case& c : {Case{"0.01", true}, {"1", false}}) {
    SCOPED_TRACE(c.detail);
    builder_.perform_item(row("x_roughen_path"), window);
    WexoPathEffectDialogWidget* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("wexo.roughen.detail")->setText(c.detail);
    press(dialog, "wexo.vector.ok");
    run_events_for(50ms);
    // Read once per round into a local. The second round expects an empty list, so the first
    // round's message must not show up again.
    const std::vector<std::string> shown = shown_messages();
    if (c.refused) {
      EXPECT_EQ(shown, std::vector<std::string>{
                           "Roughen: Detail is too small for the selection \u2014 a path would get more than a "
                           "million points."});
      EXPECT_EQ(master.undoCursor(), 0);
      // A refused effect is not recorded, so Apply Last Effect has nothing to repeat.
      EXPECT_FALSE(last_filter_record());
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(master.undoCursor(), 1) << "20000 points pass";
    }
  }
  EXPECT_FALSE(log.any_starts_with("WARN")) << "a refusal is no warning";
}

TEST_F(VectorEffectRows, each_effect_is_one_step_and_records_what_reached_the_engine) {
  Document* document = open("shapes.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  struct Edit {
    const char* field;
    const char* text;
  };
  // One run of a dialog: the unit preference, the text typed into fields, an optional extra
  // button, then the record and the undo label expected after OK.
  struct Case {
    const char* action;
    const char* units;
    std::vector<Edit> edits;
    const char* button;  // pressed before OK, when set
    L record;
    const char* step;
  };
  // Typed values are converted and limited before they are recorded. Seed 12.9 becomes 12 and 2.6
  // ridges become 2; an amount of 500 stops at 200. Lengths are stored in points: 5 mm is about
  // 14.17 and 0.1 in is 7.2. Seed 5000000000 stops at 4294967295, the largest 32-bit value, and a
  // corner offset of 250 percent stops at 2.
  const Case cases[] = {
      {"x_roughen_path", "pt", {{"wexo.roughen.seed", "12.9"}}, nullptr, L::Roughen{10, 3, 12}, "Roughen"},
      {"x_filter_punk_bloat", "pt", {{"wexo.punkbloat.amount", "500"}}, nullptr, L::PunkBloat{200}, "Punk & Bloat"},
      {"x_filter_twirl", "pt", {}, nullptr, L::Twirl{45}, "Twirl"},
      {"x_filter_zigzag", "mm", {}, nullptr, L::ZigZag{72 / 25.4 * 5, 4, false}, "Zig Zag"},
      {"x_filter_zigzag",
       "pt",
       {{"wexo.zigzag.ridges", "2.6"}},
       "wexo.zigzag.smooth",
       L::ZigZag{5, 2, true},
       "Zig Zag"},
      {"x_filter_tweak",
       "in",
       {{"wexo.tweak.horizontal", "0.1"}, {"wexo.tweak.vertical", "0.05"}, {"wexo.tweak.seed", "5000000000"}},
       nullptr,
       L::Tweak{72 * 0.1, 72 * 0.05, true, true, true, 4294967295u},
       "Scribble and Tweak"},
      {"x_filter_free_distort",
       "pt",
       {{"wexo.freedistort.trx", "250"}},
       nullptr,
       L::FreeDistort{{0, 0, 2, 0, 0, 0, 0, 0}},
       "Free Distort"},
  };
  // Selected once for all the cases, so each effect must leave the selection in place for the next
  // one.
  select(document, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Set before the dialog opens, so that its length fields, defaults included, count in this
    // case's unit.
    set_units(c.units);
    // The cases share one document and their steps pile up, so each is measured from the cursor it
    // started at.
    const std::int64_t before = master.undoCursor();
    builder_.perform_item(row(c.action), window);
    WexoPathEffectDialogWidget* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    for (const Edit& e : c.edits) dialog->findChild<QLineEdit*>(e.field)->setText(e.text);
    // Looked up as QAbstractButton, the common base of push buttons and radio buttons, whereas
    // press finds push buttons only.
    if (c.button) dialog->findChild<QAbstractButton*>(c.button)->click();
    press(dialog, "wexo.vector.ok");
    run_events_for(50ms);
    ASSERT_EQ(master.undoCursor(), before + 1) << "one step";
    EXPECT_EQ(master.undoStackLabels().back(), c.step);
    ASSERT_TRUE(last_filter_record());
    EXPECT_EQ(*last_filter_record(), c.record);
  }
}

TEST_F(VectorEffectRows, the_last_effect_replays_in_another_window) {
  Document* first = open("first.svg");
  Document* second = open("second.svg");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each document has its own selection; the second window's is set later, just before the replay.
  select(first, 2);
  builder_.perform_item(row("x_filter_zigzag"), first->windowController());
  WexoPathEffectDialogWidget* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  ASSERT_EQ(first->doc_gui->vector().skia_model()->undoCursor(), 1);

  QWidget* other = second->windowController();
  select(second, 1);
  // This window never ran an effect, so the title shows that the record is shared between windows.
  EXPECT_EQ(row_text(other, "Apply Last Effect"), "Apply Zig Zag");
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row("x_last_filter"), other));
  builder_.perform_item(row("x_last_filter"), other);
  run_events_for(50ms);
  EXPECT_EQ(second->doc_gui->vector().skia_model()->undoStackLabels(), std::vector<std::string>{"Zig Zag"});
  EXPECT_EQ(first->doc_gui->vector().skia_model()->undoCursor(), 1) << "the first window is left alone";
}

// The painted mask of straight RGBA rows.
std::vector<bool> painted(const std::vector<std::uint8_t>& rgba) {
  std::vector<bool> out(rgba.size() / 4);
  // Alpha is the fourth byte of a pixel. Above 128 counts as painted, the same cut used for the
  // cairo image below, so half-covered edge pixels are judged alike.
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = rgba[k * 4 + 3] > 128;
  return out;
}

TEST_F(VectorEffectRows, free_distort_moves_the_drawn_corner_and_rsvg_draws_the_saved_result_alike) {
  Document* document = open("shapes.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, 1);  // the square
  builder_.perform_item(row("x_filter_free_distort"), window);
  WexoPathEffectDialogWidget* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  // 50 percent of the square's width of 60 is 30 units, which takes the corner's x from 80 to 110.
  dialog->findChild<QLineEdit*>("wexo.freedistort.trx")->setText("50");
  press(dialog, "wexo.vector.ok");
  run_events_for(50ms);
  ASSERT_EQ(master.undoStackLabels(), std::vector<std::string>{"Free Distort"});

  const std::string svg = master.serializeMaster().value_or("");
  std::vector<std::uint8_t> rgba;
  std::int32_t width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(svgexport::render_rgba(svg, "", {}, &rgba, &width, &height, nullptr, nullptr, &error)) << error;
  // The lookup below multiplies by this width, and the later comparison relies on it being 200.
  ASSERT_EQ(width, 200);
  const std::vector<bool> ours = painted(rgba);
  // Rows follow one another without gaps, so (100, 23) is entry 23 × 200 + 100 = 4700.
  const auto at = [&](int x, int y) { return ours[static_cast<std::size_t>(y * width + x)]; };
  // The top-right corner went from (80, 20) to (110, 20); the others stayed.
  EXPECT_TRUE(at(100, 23)) << "beyond the old right edge, near the top";
  // The right edge now slants from (110, 20) to (80, 80). At y = 70 it lies at x = 85, so 100 is
  // outside; at y = 23 it lies at 108.5, so 100 is inside.
  EXPECT_FALSE(at(100, 70)) << "the bottom-right corner stayed";
  EXPECT_TRUE(at(22, 78));
  EXPECT_FALSE(at(22, 17));
  EXPECT_TRUE(at(160, 50)) << "the path was not selected";

  // Placed after the checks on our own rendering, so those run even where the tool is absent. The
  // skip leaves the test here.
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::filesystem::path file = dir_.path() / "saved.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, svg));
  const std::filesystem::path png = dir_.path() / "saved.png";
  // No size is passed, so the picture comes out at the SVG's own 200 × 100 and can be compared
  // pixel by pixel.
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}, {}, &error)) << error;
  cairo_surface_t* theirs = cairo_image_surface_create_from_png(png.string().c_str());
  ASSERT_EQ(cairo_surface_status(theirs), CAIRO_STATUS_SUCCESS);
  // The loops below use fixed bounds of 200 and 100, so both sizes must hold before any pixel is
  // read.
  ASSERT_EQ(cairo_image_surface_get_width(theirs), 200);
  ASSERT_EQ(cairo_image_surface_get_height(theirs), 100);
  const unsigned char* data = cairo_image_surface_get_data(theirs);
  // The stride counts bytes and may include padding, so a row is found in bytes first and only
  // then read as 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(theirs);
  int differing = 0, inked = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      // Cairo keeps alpha in the top eight bits of a native-endian ARGB32 pixel, so the shift
      // works on any byte order.
      const bool ink = (pixel >> 24) > 128;
      inked += ink;
      differing += ink != at(x, y);
    }
  }
  // The pixel data belongs to the surface, so it is released only once the loops are done.
  cairo_surface_destroy(theirs);
  // Guards against two blank pictures agreeing. The distorted square covers about 3600 + 900 units
  // and the path 3000, some 7500 pixels in all.
  EXPECT_GT(inked, 4000);
  EXPECT_LE(differing, 60) << "only antialiased edges may differ";
}

// Apply Last Effect runs the effects recorded by other commands through
// their own engine steps; a refusal shows its sentence and makes no step.
TEST_F(VectorEffectRows, apply_last_effect_replays_the_other_recorded_effects) {
  struct Case {
    L record;
    std::size_t selected;
    std::vector<std::string> steps;  // the undo steps the replay makes
    const char* sentence;            // the message a refusal shows, else none
  };
  // Blend Colors is refused because two objects are fewer than three, and Object Mosaic because
  // the shapes hold no image. Drop Shadow appears twice: with nothing selected it makes no step
  // and shows no message either.
  const Case cases[] = {
      {L::AdjustColors{true, 30, 10, 0}, 2, {"Adjust Colors"}, nullptr},
      {L::ColorsKind{"invert"}, 2, {"Invert Colors"}, nullptr},
      {L::ColorsKind{"grayscale"}, 2, {"Convert to Grayscale"}, nullptr},
      {L::BlendColors{"horizontal"},
       2,
       {},
       "Blend Colors: select at least three objects with a solid fill or stroke colour."},
      {L::RoundCorners{8}, 2, {"Round Corners"}, nullptr},
      // The start marker first, then the end marker.
      {L::Arrowheads{"arrow", "circle"}, 2, {"Start Marker", "End Marker"}, nullptr},
      {L::DropShadow{4, 4, 2, "#000000", 0.5}, 2, {"Drop Shadow"}, nullptr},
      {L::DropShadow{4, 4, 2, "#000000", 0.5}, 0, {}, nullptr},
      {L::ImageEffects{{{"grayscale", true}}}, 2, {"Image Effects"}, nullptr},
      {L::ObjectMosaic{4, 4, 0, 0, false, false},
       2,
       {},
       "Object Mosaic: the selected image could not be read \u2014 its pixels could not be decoded, or it is fully "
       "transparent."},
  };
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.englishLabel());
    // A new document under its own name for each case, so the undo list starts empty and can be
    // compared whole.
    Document* document = open(("replay" + std::to_string(++opened) + ".svg").c_str());
    ASSERT_NE(document, nullptr);
    QWidget* window = document->windowController();
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    select(document, c.selected);
    // Written directly instead of through a dialog, replacing the previous case's record.
    record_last_filter(c.record);
    builder_.perform_item(row("x_last_filter"), window);
    run_events_for(50ms);
    EXPECT_EQ(master.undoStackLabels(), c.steps);
    // Compares the whole list: a refusal shows exactly its one sentence, and a case without a
    // sentence must show nothing.
    EXPECT_EQ(shown_messages(), c.sentence ? std::vector<std::string>{c.sentence} : std::vector<std::string>{});
    // Holds for the refused cases too, so a refusal does not clear the record.
    EXPECT_EQ(*last_filter_record(), c.record) << "a replay records nothing";
  }
}

}  // namespace
}  // namespace brenlow
