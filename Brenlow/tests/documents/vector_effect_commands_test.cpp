// The Effect menu's outline, fill and colour commands on a real master: Trim
// Path, Hatch Fill and Pattern Along Path run after their dialog as one step
// each and leave the last effect alone; the colour filters and Blend Colors
// become the last effect only when the engine changed something; every
// refusal shows its sentence and makes no step. Drop Shadow runs from its
// dialog as one step.

#include <cairo.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/dialogs/vector/WexoDropShadowDialogView.h"
#include "Brenlow/dialogs/vector/WexoPathEffectDialogWidgets.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorAppearanceRoads.h"
#include "Brenlow/doc-manager/XColors.h"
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

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using L = WexoLastFilter;

// A stroked square, a stroked path beside it and a third shape.
const char* kShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"20\" y=\"20\" width=\"60\" height=\"60\" fill=\"#ff0000\" stroke=\"#000000\"/>"
    "<path id=\"b\" d=\"M100 20 L140 20 L140 80 L100 80 Z\" fill=\"#0000ff\" stroke=\"#00ff00\"/>"
    "<circle id=\"c\" cx=\"170\" cy=\"50\" r=\"20\" fill=\"#ffff00\"/>"
    "</g></svg>";

// Searches the widgets of the whole application, since the dialog is not reached through a
// document here. Hidden ones are passed over: a dialog that was closed may still exist for a while
// and must not count as open. Null means that none is showing, which tests also use as a check.
WexoPathEffectDialogWidget* open_dialog() {
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* d = dynamic_cast<WexoPathEffectDialogWidget*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// The button must exist under that object name, as the result of the search is used unchecked.
void press(WexoPathEffectDialogWidget* dialog, const char* button) { dialog->findChild<QPushButton*>(button)->click(); }

// Opaque pixels of the master as drawn.
std::vector<bool> drawn(skiabridge::WexoSkiaModel& master, std::int32_t* width) {
  // Draws the serialized master rather than the window, so the result is what a saved file would
  // show. The width comes back through the pointer because the caller needs it to find a pixel in
  // the flat list.
  std::vector<std::uint8_t> rgba;
  std::int32_t height = 0;
  std::string error;
  // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(svgexport::render_rgba(master.serializeMaster().value_or(""), "", {}, &rgba, width, &height, nullptr,
                                     nullptr, &error))
      << error;
  std::vector<bool> ink(rgba.size() / 4);
  // Four bytes a pixel with alpha last, so pixel 2 is judged by byte 11. More than half opaque
  // counts as ink, which turns soft edges into a plain yes or no.
  for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = rgba[i * 4 + 3] > 128;
  return ink;
}

// Adds to the menu row fixture what effect tests share outside any document: the last effect, the
// application's settings and a menu builder. The first two are put back after each test, so that
// the order of the tests does not matter.
class VectorEffectCommands : public VectorMenuRowsFixture {
 protected:
  // The base fixture is set up first. After that the shared state is cleared or saved before the
  // test can change it.
  void SetUp() override {
    VectorMenuRowsFixture::SetUp();
    reset_last_filter_record();
    saved_settings_ = utilities::CRPrefUIObj::shared().settings();
    // The menu is built once at most, and not at all when no builder is current; building it again
    // is avoided by asking built().
    if (WexoMenuBuilder* menus = WexoMenuBuilder::current(); menus && !menus->built()) menus->build_main_menu();
  }
  // Undoes SetUp in reverse. A path effect dialog that a failed test left open is cancelled first,
  // while its document still exists, and the base fixture goes down last.
  void TearDown() override {
    if (WexoPathEffectDialogWidget* d = open_dialog()) press(d, "wexo.vector.cancel");
    utilities::CRPrefUIObj::shared().set_settings(saved_settings_);
    reset_last_filter_record();
    VectorMenuRowsFixture::TearDown();
  }

  // Takes one effect from its menu row to its result: opens the dialog, types the given values,
  // presses OK and lets the event loop run, since the command works after the dialog has closed.
  // Fields that are not listed keep what the dialog proposed. The field names must exist, and a
  // failed ASSERT ends this helper but not the test.
  void run_dialog(QWidget* window, const char* action, const std::vector<std::pair<const char*, const char*>>& edits) {
    builder_.perform_item(row(action), window);
    WexoPathEffectDialogWidget* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr) << action;
    for (const auto& [field, text] : edits) dialog->findChild<QLineEdit*>(field)->setText(text);
    press(dialog, "wexo.vector.ok");
    run_events_for(60ms);
  }

  // A copy taken in SetUp, so that changes to the shared settings during a test cannot reach it.
  utilities::CRSettings saved_settings_;
  WexoMenuBuilder builder_;
};

// Runs three effects in a row on one drawing, so each selection has to allow for what the step
// before added. The drawing is rendered before and after to show that the pattern really leaves
// ink.
TEST_F(VectorEffectCommands, trim_hatch_and_pattern_are_one_step_each_and_leave_the_last_effect) {
  Document* document = open_svg(kShapes, "shapes.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // A marker that none of the three commands could have written; finding it unchanged at the end
  // shows that they left the record alone.
  record_last_filter(L::Twirl{30});
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  select(document, 0);
  for (const char* action : {"x_trim_path", "x_hatch_fill", "x_pattern_along_path"}) EXPECT_FALSE(enabled(action));

  select(document, 1);  // the square
  std::int32_t width = 0;
  const std::vector<bool> before = drawn(master, &width);
  // The list is row by row: with a width of 200, the pixel at (170, 50) is entry 50 * 200 + 170 =
  // 10170. The width is held by reference and must have been filled by drawn() first.
  const auto at = [&](const std::vector<bool>& ink, int x, int y) { return bool(ink[std::size_t(y * width + x)]); };
  ASSERT_TRUE(enabled("x_hatch_fill"));
  run_dialog(window, "x_hatch_fill", {{"wexo.hatch.angle", "0"}, {"wexo.hatch.spacing", "10"}});
  ASSERT_EQ(open_dialog(), nullptr);
  ASSERT_EQ(master.undoStackLabels(), std::vector<std::string>{"Hatch Fill"});
  // The hatch is selected, the square still below it.
  const std::vector<std::string> hatch = master.masterSelectionNids();
  ASSERT_EQ(hatch.size(), 1u);
  // The three shapes and the hatch, so the square was not replaced.
  EXPECT_EQ(master.masterSelectAllNids(std::nullopt).size(), 4u);

  // The hatch went in above the square: the path is third now.
  select(document, 1, 2);
  run_dialog(window, "x_trim_path", {{"wexo.trim.start", "0"}, {"wexo.trim.end", "50"}});
  EXPECT_EQ(master.undoStackLabels(), (std::vector<std::string>{"Hatch Fill", "Trim Path"}));

  // The order is now square, hatch, path, circle, so the circle is at index 3. Trim Path added no
  // element, or this index would be off.
  select(document, 1, 3);  // the circle
  run_dialog(window, "x_pattern_along_path", {{"wexo.pattern.size", "4"}});
  EXPECT_EQ(master.undoStackLabels(), (std::vector<std::string>{"Hatch Fill", "Trim Path", "Pattern Along Path"}));
  EXPECT_EQ(master.masterSelectionNids().size(), 1u) << "the pattern is selected";
  // Dots 4 wide on the circle's outline reach 2 past it.
  const std::vector<bool> after = drawn(master, &width);
  // The circle has radius 20 around (170, 50), and a dot of size 4 centred on its outline reaches
  // radius 22. The loop covers the box around that and counts ink in the ring outside the circle
  // itself. The blue path with its stroke ends before x = 145, so nothing else can lie in the box.
  int outside = 0, before_outside = 0;
  for (int y = 25; y < 75; ++y) {
    for (int x = 145; x < 195; ++x) {
      // Measured from pixel centres, hence the halves. Pixel (191, 50) lies at radius 21.5 and
      // counts; pixel (190, 50) lies at 20.5 and is left out, as the circle's own soft edge might
      // colour it.
      const double r = std::hypot(x + 0.5 - 170, y + 0.5 - 50);
      if (r < 20.8 || r > 22) continue;
      outside += at(after, x, y);
      before_outside += at(before, x, y);
    }
  }
  EXPECT_EQ(before_outside, 0);
  EXPECT_GT(outside, 8) << "about ten dots, each reaching past the outline";
  EXPECT_TRUE(at(after, 170, 50)) << "the circle stays";
  EXPECT_EQ(*last_filter_record(), L(L::Twirl{30}));
  EXPECT_TRUE(shown_messages().empty());

  // The result is well-formed and rsvg draws it as we do.
  const std::filesystem::path file = dir_.path() / "effects.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, master.serializeMaster().value_or("")));
  std::string error;
  // Both outside programs are optional. Without xmllint this one check is left out; without
  // rsvg-convert the test is reported as skipped, though the checks above have run by then.
  if (korvi::testing::program_on_path("xmllint"))
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error;
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::filesystem::path png = dir_.path() / "effects.png";
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}, {}, &error)) << error;
  cairo_surface_t* theirs = cairo_image_surface_create_from_png(png.string().c_str());
  // Cairo reports a file it cannot read through the status of the surface and not through a null
  // pointer.
  ASSERT_EQ(cairo_surface_status(theirs), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(theirs), width);
  const unsigned char* data = cairo_image_surface_get_data(theirs);
  // The bytes from one row to the next, which may be more than four times the width, so rows are
  // stepped by this and not by the width.
  const int stride = cairo_image_surface_get_stride(theirs);
  int differing = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < width; ++x) {
      // Cairo keeps a pixel as one 32-bit number in the machine's byte order with alpha in the top
      // eight bits. Shifting by 24 gives the alpha on either byte order, and the same limit of 128
      // as in drawn() makes the two pictures comparable.
      const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      differing += ((pixel >> 24) > 128) != at(after, x, y);
    }
  }
  cairo_surface_destroy(theirs);
  // The page is 200 by 100, so 150 of its 20000 pixels is less than one in a hundred.
  EXPECT_LE(differing, 150) << "only antialiased edges may differ";
}

// Covers three ways of refusing: inside the dialog for a value that is too small in itself, by a
// message after the dialog for one too small for this selection, and by a log line when there is
// nothing to work on.
TEST_F(VectorEffectCommands, lengths_below_a_hundredth_point_or_too_many_lines_are_refused_with_a_sentence) {
  Document* document = open_svg(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<path d=\"M0 0 H50000 V50000 H0 Z\" fill=\"#00ff00\" stroke=\"#000000\"/></svg>",
      "large.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, 1);
  korvi::testing::LogCapture log;

  // In place: the dialog stays open and says why.
  builder_.perform_item(row("x_hatch_fill"), window);
  WexoPathEffectDialogWidget* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>("wexo.hatch.spacing")->setText("0.001");
  press(dialog, "wexo.vector.ok");
  run_events_for(30ms);
  // The same dialog object, still visible: OK neither closed it nor opened another.
  ASSERT_EQ(open_dialog(), dialog);
  EXPECT_EQ(dialog->findChild<QLabel*>("wexo.effect.refusal")->text().toStdString(),
            "Hatch Fill: Spacing and Line width must be at least 0.01 pt.");
  press(dialog, "wexo.vector.cancel");
  run_events_for(30ms);

  struct Case {
    const char* action;
    std::vector<std::pair<const char*, const char*>> edits;
    const char* sentence;
  };
  // The square's side is 50000 points. At a spacing of 0.05 that is 50000 / 0.05 = 1,000,000 line
  // steps from side to side, and along its outline of 200,000 points a stamp every 0.1 gives
  // 2,000,000. Both spacings are above the 0.01 limit, so the dialog itself accepts them.
  const Case cases[] = {
      {"x_hatch_fill",
       {{"wexo.hatch.spacing", "0.05"}},
       "Hatch Fill: Spacing is too small for the selection \u2014 a path would get more than a million lines."},
      {"x_pattern_along_path",
       {{"wexo.pattern.spacing", "0.1"}},
       "Pattern Along Path: Spacing is too small for the selection \u2014 a path would get more than a million "
       "stamps."},
  };
  for (const Case& c : cases) {
    run_dialog(window, c.action, c.edits);
    // Each round finds exactly its own sentence, because reading the messages also takes them
    // away.
    EXPECT_EQ(shown_messages(), std::vector<std::string>{c.sentence});
    EXPECT_EQ(master.undoCursor(), 0);
  }
  // Checked before the last part, which does write a warning on purpose.
  EXPECT_FALSE(log.any_starts_with("WARN")) << "a refusal is no warning";

  // Nothing selected: the dialog closes and the warning is logged.
  select(document, 0);
  // perform_item runs the row without asking validate_item, so the dialog opens even though the
  // row is disabled with nothing selected.
  builder_.perform_item(row("x_hatch_fill"), window);
  // A single equals sign on purpose: the variable takes the new dialog, and the ASSERT checks it
  // in the same line.
  ASSERT_NE(dialog = open_dialog(), nullptr);
  select(document, 0);
  press(dialog, "wexo.vector.ok");
  run_events_for(60ms);
  EXPECT_TRUE(log.contains("WARN x_hatch_fill: nothing hatchable in the selection"));
}

// Steps through the colour commands on one document and reads the undo labels and the last effect
// side by side, since a refused or empty command must leave both as they were.
TEST_F(VectorEffectCommands, colour_commands_record_only_a_change_and_refusals_show_their_sentence) {
  Document* document = open_svg(kShapes, "colours.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // The variant is the part of a row that shares its action with others, such as "invert" and
  // "adjust"; rows without one use the empty default.
  const auto enabled = [&](const char* action, const char* variant = "") {
    return WexoMenuBuilder::validate_item(row(action, variant), window);
  };
  select(document, 0);
  EXPECT_FALSE(enabled("x_filter_colors:", "invert"));
  select(document, 1);
  EXPECT_TRUE(enabled("x_filter_colors:", "invert"));
  EXPECT_TRUE(enabled("x_filter_colors:", "adjust"));

  std::int32_t width = 0;
  builder_.perform_item(row("x_filter_colors:", "invert"), window);
  EXPECT_EQ(master.undoCursor(), 0) << "the engine runs on a later turn";
  run_events_for(40ms);
  ASSERT_EQ(master.undoStackLabels(), std::vector<std::string>{"Invert Colors"});
  EXPECT_EQ(*last_filter_record(), L(L::ColorsKind{"invert"}));
  // The red square is drawn cyan now.
  {
    std::vector<std::uint8_t> rgba;
    std::int32_t height = 0;
    std::string error;
    ASSERT_TRUE(svgexport::render_rgba(master.serializeMaster().value_or(""), "", {}, &rgba, &width, &height,
                                       nullptr, nullptr, &error));
    // Pixel (50, 50) is inside the square, which spans 20 to 80 both ways. In a width of 200 it
    // starts at byte (50 * 200 + 50) * 4 = 40200. Red is 255, 0, 0, so its inverse is 0, 255, 255.
    const std::size_t i = std::size_t((50 * width + 50) * 4);
    EXPECT_EQ(rgba[i], 0);
    EXPECT_EQ(rgba[i + 1], 255);
    EXPECT_EQ(rgba[i + 2], 255);
  }

  // Two objects are too few to blend: the sentence, no step, the record stays.
  select(document, 2);
  builder_.perform_item(row("x_filter_blend_colors:", "horizontal"), window);
  run_events_for(40ms);
  EXPECT_EQ(shown_messages(), std::vector<std::string>{WexoVectorAppearanceRoads::kBlendRefusal});
  // Still the one step of Invert Colors. Because the record is unchanged too, Apply Last Effect
  // below repeats the invert and not the refused blend.
  EXPECT_EQ(master.undoCursor(), 1);
  EXPECT_EQ(*last_filter_record(), L(L::ColorsKind{"invert"}));
  // Apply Last Effect still inverts.
  builder_.perform_item(row("x_last_filter"), window);
  run_events_for(40ms);
  EXPECT_EQ(master.undoStackLabels(), (std::vector<std::string>{"Invert Colors", "Invert Colors"}));

  select(document, 3);
  // With three objects there is one between the outer two for the blend to colour.
  builder_.perform_item(row("x_filter_blend_colors:", "horizontal"), window);
  run_events_for(40ms);
  EXPECT_EQ(master.undoStackLabels().back(), "Blend Horizontally");
  EXPECT_EQ(*last_filter_record(), L(L::BlendColors{"horizontal"}));

  // A colour change of nothing visible is no step and no record.
  record_last_filter(L::Twirl{10});
  // One object from index 2 on, the yellow circle. The first grayscale changes it and takes the
  // marker's place in the record; the second finds it grey already and adds no step.
  select(document, 1, 2);
  const int steps = master.undoCursor();
  builder_.perform_item(row("x_filter_colors:", "grayscale"), window);
  run_events_for(40ms);
  builder_.perform_item(row("x_filter_colors:", "grayscale"), window);
  run_events_for(40ms);
  EXPECT_EQ(master.undoCursor(), steps + 1) << "grey stays grey";
  EXPECT_EQ(*last_filter_record(), L(L::ColorsKind{"grayscale"}));

  // Outline Stroke of the square's straight stroke is one step; the circle's
  // curved one is refused.
  select(document, 1);
  builder_.perform_item(row("x_outline_stroke"), window);
  run_events_for(40ms);
  EXPECT_EQ(master.undoStackLabels().back(), "Outline Stroke");
  // The blend's refusal was taken out when it was read above, so an empty list here covers
  // everything since.
  EXPECT_TRUE(shown_messages().empty());
}

// The rows of the transform job's dialogs: a change is remembered, no change
// leaves the last effect as it was.
TEST_F(VectorEffectCommands, adjust_colors_and_arrowheads_are_remembered_only_after_a_change) {
  // Both rows open in the window's auxiliary dialog and not as a path effect dialog, so the
  // helpers above do not find them and the test has its own way to press OK.
  Document* document = open_svg(kShapes, "dialogs.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // Looks for a visible OK button in any window by its object name. If several were showing, the
  // last one found would be pressed, so no other dialog with that button may be open. The lambda
  // returns nothing, as ASSERT requires.
  const auto ok = [&] {
    QPushButton* button = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* b = qobject_cast<QPushButton*>(w); b && b->isVisible() && b->objectName() == "wexo.vector.ok") button = b;
    }
    ASSERT_NE(button, nullptr);
    button->click();
    run_events_for(60ms);
  };
  record_last_filter(L::Twirl{30});
  select(document, 1);
  // Adjust Colors at its zeros changes nothing.
  builder_.perform_item(row("x_filter_colors:", "adjust"), window);
  // ASSERT, because the next line goes through the dialog's window.
  ASSERT_TRUE(document->doc_gui->dialogs().aux_dialog());
  EXPECT_EQ(document->doc_gui->dialogs().aux_dialog()->window()->windowTitle().toStdString(), "Adjust Colors");
  ok();
  EXPECT_FALSE(document->doc_gui->dialogs().aux_dialog());
  EXPECT_EQ(master.undoCursor(), 0);
  EXPECT_EQ(*last_filter_record(), L(L::Twirl{30}));

  // Arrowheads on the stroked path are one step, then remembered.
  select(document, 1, 1);
  builder_.perform_item(row("x_filter_arrowheads"), window);
  ASSERT_TRUE(document->doc_gui->dialogs().aux_dialog());
  ok();
  EXPECT_EQ(master.undoCursor(), 1);
  // The record is an optional and is dereferenced next, so it has to hold a value.
  ASSERT_TRUE(last_filter_record());
  EXPECT_EQ(last_filter_record()->action(), "x_filter_arrowheads");
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

// Colours are compared without regard to the case of their hex letters. The cast to unsigned char
// is needed because tolower is undefined for negative values, which a plain char can have.
std::string lower(std::string hex) {
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

// Same search as open_dialog() for the other dialog type: a closed one that still exists is hidden
// and does not count, so null means closed.
WexoDropShadowDialogView* shadow_dialog() {
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* d = dynamic_cast<WexoDropShadowDialogView*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// Goes by the caption, so the text must match exactly; null when the window has no such button.
QPushButton* picker_button(WexoColorPickerWindow& window, const char* title) {
  for (QPushButton* b : window.findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

// Drop Shadow… opens its dialog on a selection; OK shadows it as one step
// and remembers the values at once, Remove Shadow takes the shadow off and
// leaves the last effect alone, and a cancelled colour pick puts the
// dialog's colour back.
TEST_F(VectorEffectCommands, drop_shadow_is_one_step_and_remove_takes_it_off) {
  Document* document = open_svg(kShapes, "shadow.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // Serializes anew on each call, so every use compares the drawing as it is at that moment.
  const auto text = [&] { return master.serializeMaster().value_or(""); };
  select(document, 0);
  EXPECT_FALSE(WexoMenuBuilder::validate_item(row("x_filter_drop_shadow"), window)) << "nothing selected";
  select(document, 1);  // the square
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row("x_filter_drop_shadow"), window));
  const std::string before = text();

  builder_.perform_item(row("x_filter_drop_shadow"), window);
  WexoDropShadowDialogView* dialog = shadow_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window()->windowTitle().toStdString(), "Drop Shadow");
  EXPECT_EQ(dialog->model().colorHex(), "#000000") << "a new dialog starts in black";

  // A colour chosen and then cancelled leaves the dialog's own.
  WexoColorPickerWindow* colours = nullptr;
  // Cancel comes first, so that the accepting round starts from black again and its colour cannot
  // be left over from the first.
  for (const bool accept : {false, true}) {
    dialog->swatch()->click();
    colours = document->doc_gui->tools().color_picker().color_window();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->windowTitle().toStdString(), "Shadow Color");
    // Given without the "#"; the dialog shows it with one and follows before OK or Cancel is
    // pressed, which is why Cancel has something to put back.
    colours->picker().model().commitHex("336699");
    EXPECT_EQ(lower(dialog->model().colorHex()), "#336699") << "the dialog follows the picker";
    QTest::mouseClick(picker_button(*colours, accept ? "OK" : "Cancel"), Qt::LeftButton);
    run_events_for(10ms);
    if (!accept) EXPECT_EQ(dialog->model().colorHex(), "#000000") << "a cancelled pick restores the colour";
  }
  EXPECT_EQ(lower(dialog->model().colorHex()), "#336699");
  EXPECT_EQ(text(), before) << "the dialog changes nothing before OK";

  // Changes this one value; the opacity of 50 checked below is what the dialog started with.
  dialog->model().setValue(WexoDropShadowModel::Field::dx, 7);
  dialog->okButton()->click();
  ASSERT_TRUE(last_filter_record().has_value()) << "remembered when confirmed";
  // get_if gives null when the record holds another kind of effect. The pointer leads into the
  // record itself, so it is read here, before record_last_filter replaces the value further down.
  const auto* shadow = std::get_if<L::DropShadow>(&last_filter_record()->value);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->dx, 7);
  EXPECT_EQ(shadow->opacity, 50);
  EXPECT_EQ(lower(shadow->color), "#336699");
  run_events_for(60ms);
  EXPECT_EQ(shadow_dialog(), nullptr) << "OK closes the dialog";
  ASSERT_EQ(master.undoStackLabels(), std::vector<std::string>{"Drop Shadow"});
  const std::string shadowed = text();
  EXPECT_NE(shadowed.find("<feDropShadow"), std::string::npos) << shadowed;
  EXPECT_NE(shadowed.find("dx=\"7\""), std::string::npos) << shadowed;
  // Undo and redo are run through the window, and the redo matters for what follows: Remove Shadow
  // needs a shadow to take off.
  document->doc_gui->raster().divuz_undo();
  run_events_for(30ms);
  EXPECT_EQ(text().find("<feDropShadow"), std::string::npos) << "one undo step takes it back";
  document->doc_gui->raster().divuz_redo();
  run_events_for(30ms);
  ASSERT_NE(text().find("<feDropShadow"), std::string::npos);

  // Remove Shadow: one more step, and the last effect stays as it was.
  record_last_filter(L::Twirl{30});
  select(document, 1);
  builder_.perform_item(row("x_filter_drop_shadow"), window);
  ASSERT_NE(dialog = shadow_dialog(), nullptr);
  dialog->removeButton()->click();
  run_events_for(60ms);
  EXPECT_EQ(shadow_dialog(), nullptr);
  EXPECT_EQ(text().find("<feDropShadow"), std::string::npos) << text();
  // Drop Shadow and its removal: the undo and redo in between left one step on the stack.
  EXPECT_EQ(master.undoStackLabels().size(), 2u);
  EXPECT_EQ(*last_filter_record(), L(L::Twirl{30}));

  // Cancel changes nothing.
  builder_.perform_item(row("x_filter_drop_shadow"), window);
  ASSERT_NE(dialog = shadow_dialog(), nullptr);
  dialog->cancelButton()->click();
  run_events_for(60ms);
  EXPECT_EQ(shadow_dialog(), nullptr);
  // The count is the same as before the dialog was opened, so Cancel made no step.
  EXPECT_EQ(master.undoStackLabels().size(), 2u);
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace
}  // namespace brenlow
