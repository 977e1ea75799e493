// File ▸ Document Setup… of a vector window: its grid is tried on the window
// while it changes and put back unless OK took it; OK stores the unit and
// sets the page through the engine. Object ▸ Set Page to Selection fits the
// page to the selection.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <string>
#include <vector>

#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoDocumentSetupWidget.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoDocumentSetupRoads.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Drives the setup dialog as a user would: menu rows are performed on the window, fields are found
// by object name and filled in, and the outcome is read from the user defaults, the shared
// settings and the engine's undo labels. The defaults and settings are shared by the whole
// process, so the fixture clears the grid keys around a test and puts the saved settings back.
// Button presses are followed by a short run of the event loop before the result is judged. The
// last test needs no window and checks how a page size answer is parsed.
const char* kPage =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"612\" height=\"792\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"20\" y=\"30\" width=\"60\" height=\"40\" fill=\"#ff0000\"/>"
    "</g></svg>";

// Grid values the dialog can leave in the shared defaults. A key missing from this list would
// carry its value over into the next test.
constexpr const char* kGridKeys[] = {"wexo_show_grid",     "wexo_snap_grid",     "wexo_page_margin",
                                     "wexo_grid_step",     "wexo_snap_step",     "wexo_grid_subdiv_x",
                                     "wexo_grid_subdiv_y", "wexo_grid_origin"};

// Hidden dialogs are skipped, so null means that none is on screen, even if a closed one has not
// been deleted yet.
WexoDocumentSetupWidget* setup_dialog() {
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* d = dynamic_cast<WexoDocumentSetupWidget*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

int setup_dialog_count() {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets()) n += dynamic_cast<WexoDocumentSetupWidget*>(w) && w->isVisible();
  return n;
}

// Setting the text from code does not emit editingFinished, so it is emitted by hand to make the
// dialog take the value. The assertion leaves this helper alone; the calling test runs on.
void type(WexoDocumentSetupWidget* dialog, const char* field, const char* text) {
  auto* edit = dialog->findChild<QLineEdit*>(field);
  ASSERT_NE(edit, nullptr) << field;
  edit->setText(text);
  emit edit->editingFinished();
}

// The field must exist, as the lookup result is used without a check.
std::string text_of(WexoDocumentSetupWidget* dialog, const char* field) {
  return dialog->findChild<QLineEdit*>(field)->text().toStdString();
}

class DocumentSetupWindow : public VectorMenuRowsFixture {
 protected:
  void SetUp() override {
    VectorMenuRowsFixture::SetUp();
    saved_settings_ = utilities::CRPrefUIObj::shared().settings();
    for (const char* key : kGridKeys) platform::UserDefaults::shared().remove(key);
  }
  // A dialog left open by a failed test is cancelled first, because cancelling writes the old grid
  // back to the defaults. Removing the keys before that would let those values survive the test.
  void TearDown() override {
    if (WexoDocumentSetupWidget* d = setup_dialog()) d->findChild<QPushButton*>("wexo.setup.cancel")->click();
    run_events_for(20ms);
    for (const char* key : kGridKeys) platform::UserDefaults::shared().remove(key);
    utilities::CRPrefUIObj::shared().set_settings(saved_settings_);
    VectorMenuRowsFixture::TearDown();
  }
  // Changes the unit on a copy of the current settings, so the other preferences keep their
  // values.
  void set_units(const char* units) {
    utilities::CRSettings next = utilities::CRPrefUIObj::shared().settings();
    next.units = units;
    utilities::CRPrefUIObj::shared().set_settings(std::move(next));
  }
  utilities::CRSettings saved_settings_;
  WexoMenuBuilder builder_;
};

TEST_F(DocumentSetupWindow, a_preview_is_put_back_unless_ok_took_it) {
  Document* document = open_svg(kPage, "page.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  // Stored before the dialog opens, so that it is the value shown at the start and the one Cancel
  // has to bring back. In points the field shows it unconverted, as 25.
  defaults.set("wexo_grid_step", 25.0);
  set_units("pt");
  builder_.perform_item(row("x_document_setup"), window);
  WexoDocumentSetupWidget* dialog = setup_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window()->windowTitle().toStdString(), "Document Setup");
  EXPECT_EQ(text_of(dialog, "wexo.setup.grid-size"), "25");
  EXPECT_EQ(document->doc_gui->dialogs().aux_dialog(), nullptr) << "a slot of its own";
  // Grid Setup only brings the open dialog to the front.
  builder_.perform_item(row("x_grid_setup"), window);
  EXPECT_EQ(setup_dialog_count(), 1);

  type(dialog, "wexo.setup.grid-size", "0");
  EXPECT_EQ(defaults.get_double("wexo_grid_step", -1), 0.01) << "a step of 0 is stored as 0.01";
  dialog->findChild<QCheckBox*>("wexo.setup.show-grid")->click();
  EXPECT_TRUE(defaults.get_bool("wexo_show_grid", false));
  type(dialog, "wexo.setup.margin", "-5");
  // The fallback of -1 tells a stored 0 from a missing key: the typed -5 was raised to 0 and
  // written.
  EXPECT_EQ(defaults.get_double("wexo_page_margin", -1), 0);
  dialog->findChild<QPushButton*>("wexo.setup.cancel")->click();
  run_events_for(30ms);
  EXPECT_EQ(setup_dialog(), nullptr);
  EXPECT_EQ(document->doc_gui->dialogs().document_setup_dialog(), nullptr);
  EXPECT_EQ(defaults.get_double("wexo_grid_step", -1), 25);
  // The fallback is the opposite of the expected value, so a missing key would fail here.
  EXPECT_FALSE(defaults.get_bool("wexo_show_grid", true));
  // The fixture removed this key, yet 36 is read and not the fallback of -1, so the margin is back
  // at its starting value after the typed -5.
  EXPECT_EQ(defaults.get_double("wexo_page_margin", -1), 36);

  // Millimetres: Letter reads 216 x 279; a typed width and OK set the page.
  builder_.perform_item(row("x_document_setup"), window);
  // The pointer is assigned anew inside the check, since the first dialog was closed and must not
  // be used again.
  ASSERT_NE(dialog = setup_dialog(), nullptr);
  auto* units = dialog->findChild<QComboBox*>("wexo.setup.units");
  units->setCurrentIndex(3);
  // Choosing an index from code does not emit activated, which Qt keeps for a user's choice. Index
  // 3 is the millimetre entry, as the stored unit shows after OK.
  emit units->activated(3);
  // Lengths are converted from points and shown rounded: 612 / 72 * 25.4 = 215.9 reads 216, 792
  // gives 279.4 and reads 279, and the margin of 36 gives 12.7 and reads 13.
  EXPECT_EQ(text_of(dialog, "wexo.setup.width"), "216");
  EXPECT_EQ(text_of(dialog, "wexo.setup.height"), "279");
  EXPECT_EQ(text_of(dialog, "wexo.setup.margin"), "13");
  dialog->findChild<QCheckBox*>("wexo.setup.show-grid")->click();
  type(dialog, "wexo.setup.width", "300");
  dialog->findChild<QPushButton*>("wexo.setup.ok")->click();
  run_events_for(60ms);
  EXPECT_EQ(setup_dialog(), nullptr);
  EXPECT_EQ(utilities::CRPrefUIObj::shared().settings().units, "mm");
  EXPECT_TRUE(defaults.get_bool("wexo_show_grid", false)) << "OK keeps the grid";
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // Stops the test on an empty history, because the next line reads its last entry.
  ASSERT_FALSE(master.undoStackLabels().empty());
  EXPECT_EQ(master.undoStackLabels().back(), "Change Image Dimensions");
  // The canvas size is in points, so the typed 300 mm must arrive as about 850.39.
  EXPECT_NEAR(document->doc_gui->palettes().svg_bottom_panel_sui_vm()->svg_canvas_size().width, 300 * 72 / 25.4, 1e-6);
}

TEST_F(DocumentSetupWindow, ok_refuses_a_page_side_it_cannot_use_in_place) {
  Document* document = open_svg(kPage, "refuse.svg");
  ASSERT_NE(document, nullptr);
  set_units("pt");
  builder_.perform_item(row("x_document_setup"), document->windowController());
  WexoDocumentSetupWidget* dialog = setup_dialog();
  ASSERT_NE(dialog, nullptr);
  // Zero, a very large side and a negative one are refused alike. The same dialog is used for the
  // three, so a refusal must leave it usable.
  for (const char* side : {"0", "100001", "-4"}) {
    type(dialog, "wexo.setup.height", side);
    dialog->findChild<QPushButton*>("wexo.setup.ok")->click();
    run_events_for(20ms);
    // Comparing the pointers shows that the dialog stayed open and was not replaced by a new one.
    ASSERT_EQ(setup_dialog(), dialog) << side;
    EXPECT_FALSE(dialog->findChild<QLabel*>("wexo.setup.refusal")->isHidden()) << side;
  }
  // An empty history shows that none of the three presses changed the page through the engine.
  EXPECT_TRUE(document->doc_gui->vector().skia_model()->undoStackLabels().empty());
}

TEST_F(DocumentSetupWindow, set_page_to_selection_fits_the_page_to_the_selection) {
  Document* document = open_svg(kPage, "fit.svg");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  select(document, 0);
  // The row is validated on the same window before and after the selection changes, so the
  // selection alone accounts for the different answers.
  EXPECT_FALSE(WexoMenuBuilder::validate_item(row("x_set_page_to_selection"), window));
  select(document, 1);
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row("x_set_page_to_selection"), window));
  builder_.perform_item(row("x_set_page_to_selection"), window);
  run_events_for(40ms);
  const WexoSize page = document->doc_gui->palettes().svg_bottom_panel_sui_vm()->svg_canvas_size();
  // The page shrinks from 612 x 792 to the 60 x 40 of the rectangle; its offset of 20, 30 does not
  // count towards the size.
  EXPECT_NEAR(page.width, 60, 1e-6);
  EXPECT_NEAR(page.height, 40, 1e-6);
  EXPECT_EQ(document->doc_gui->vector().skia_model()->undoStackLabels().back(), "Set Page to Selection");
}

TEST(DocumentSetupRoads, a_page_answer_needs_exactly_two_numbers_above_zero) {
  using Answer = std::optional<std::pair<double, double>>;
  // Empty parts and words between the commas are passed over, so ",60,,40," and "x,60,40" both
  // give 60 x 40. One number, three numbers, a zero or a negative side give no answer.
  const std::pair<const char*, Answer> cases[] = {
      {"60,40", std::pair{60.0, 40.0}}, {",60,,40,", std::pair{60.0, 40.0}}, {"x,60,40", std::pair{60.0, 40.0}},
      {"0,40", std::nullopt},           {"60", std::nullopt},                {"1,2,3", std::nullopt},
      {"", std::nullopt},               {"-1,5", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(WexoDocumentSetupRoads::pageSizeAnswer(text), expected) << text;
}

}  // namespace
}  // namespace brenlow
