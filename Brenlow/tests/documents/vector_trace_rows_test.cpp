// Convert to Vector and Trace Image in a vector window: the rows are enabled
// only when they can act, the dialog takes the window's one auxiliary slot,
// Trace closes it and the trace runs after as one step, a trace that makes
// nothing says why, and Trace Image sizes its picture in pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/vector/WexoImageTraceDialogView.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorTraceRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/image_decoding.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// 8 by 4 pixels: the left half black, the right half white.
constexpr const char* kPicture =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAECAYAAACzzX7wAAAAFElEQVR4nGNgYGD4j4zRAQPtFQAA9opPsZR6TZcA"
    "AAAASUVORK5CYII=";

// Builds a page with a red rectangle followed by an image, so index 0 in the select-all list is
// the rectangle and index 1 the image. The href goes into the attribute as it is, without
// escaping, so callers must pass text that is valid there.
std::string page(const std::string& href) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
         "height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
         "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
         "<image id=\"i\" x=\"50\" y=\"10\" width=\"80\" height=\"40\" xlink:href=\"" +
         href + "\"/></g></svg>";
}

class VectorTraceRows : public VectorMenuRowsFixture {
 protected:
  Document* open(const std::string& text) { return open_svg(text, "page.svg"); }
  // Takes a list of indexes, and so hides the fixture's own select, which takes a number. The
  // indexes are turned into nids through the master's select-all order, then given to both the
  // scene and the engine's panel so that the two agree. An index that is out of range throws from
  // at().
  static void select(Document* document, const std::vector<std::size_t>& indexes) {
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    const std::vector<std::string> all = master.masterSelectAllNids(std::nullopt);
    std::vector<std::string> nids;
    for (std::size_t i : indexes) nids.push_back(all.at(i));
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
    document->doc_gui->vector().native_engine().selectedPanel(nids);
    // Outlasts the debounce, so that rows checked right after a selection are not judged on the
    // earlier one.
    run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  }
  // Finds the trace view in the auxiliary slot, or gives null. The slot can still hold a dialog
  // that has closed or has no window, so those states are tested before its children are searched.
  static WexoImageTraceDialogView* open_view(WexoDocManager& manager) {
    if (!manager.dialogs().aux_dialog() || manager.dialogs().aux_dialog()->didClose() ||
        !manager.dialogs().aux_dialog()->window())
      return nullptr;
    for (QWidget* child : manager.dialogs().aux_dialog()->window()->findChildren<QWidget*>())
      if (auto* view = dynamic_cast<WexoImageTraceDialogView*>(child)) return view;
    return nullptr;
  }
};

TEST_F(VectorTraceRows, convert_to_vector_needs_a_placed_image_and_runs_after_the_dialog_closes) {
  Document* document = open(page(kPicture));
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  WexoDocManager& manager = *document->doc_gui;
  const auto enabled = [&](const char* action) { return WexoMenuBuilder::validate_item(row(action), window); };
  EXPECT_FALSE(enabled("x_convert_to_vector")) << "nothing selected";
  EXPECT_TRUE(enabled("x_trace_image"));
  select(document, {0});
  EXPECT_FALSE(enabled("x_convert_to_vector")) << "a rectangle is no image";
  // A mixed selection is enough: the image turns the row on even with a rectangle selected beside
  // it.
  select(document, {0, 1});
  ASSERT_TRUE(enabled("x_convert_to_vector"));

  WexoMenuBuilder builder;
  builder.perform_item(row("x_convert_to_vector"), window);
  run_events_for(30ms);
  WexoImageTraceDialogView* view = open_view(manager);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model().heading, "Convert to Vector");
  EXPECT_EQ(view->sliders().size(), 3u) << "Detail, Denoise and Corners";
  // Holding the dialog by shared pointer allows the test to compare it with the slot after the
  // second call and to ask didClose after the trace, whatever the slot holds by then.
  const std::shared_ptr<WexoFloatingDialog> first = manager.dialogs().aux_dialog();
  builder.perform_item(row("x_convert_to_vector"), window);
  run_events_for(30ms);
  EXPECT_EQ(manager.dialogs().aux_dialog(), first) << "the open dialog is only brought forward";

  view->model().trace();
  EXPECT_TRUE(first->didClose()) << "the dialog closes before the trace";
  // The trace has not run when trace() returns; it needs the event loop, so the step appears only
  // after the wait below.
  EXPECT_TRUE(manager.vector().skia_model()->undoStackLabels().empty());
  run_events_for(100ms);
  EXPECT_EQ(manager.vector().skia_model()->undoStackLabels(), std::vector<std::string>{"Convert to Vector"});
  const std::string text = manager.vector().native_engine().js_get_svg_string_a().value_or("");
  // The page had one image, so finding no image tag shows that the tracing replaced it and did not
  // just add paths beside it.
  EXPECT_EQ(text.find("<image"), std::string::npos);
  EXPECT_TRUE(shown_messages().empty());
}

// Uses an image whose data cannot be decoded, and checks that the failure ends in one message and
// no undo step.
TEST_F(VectorTraceRows, a_trace_that_makes_nothing_says_why) {
  Document* document = open(page("data:image/png;base64,AAAA"));
  ASSERT_NE(document, nullptr);
  select(document, {1});
  WexoVectorTraceRoads roads(*document->doc_gui);
  // A default-built dialog model supplies the starting values, so the trace can run without
  // opening a dialog.
  WexoImageTraceDialog::TraceValues values = WexoImageTraceDialog().values();
  roads.run_selection_trace(values);
  run_events_for(30ms);
  const std::vector<std::string> messages = shown_messages();
  ASSERT_EQ(messages.size(), 1u);
  // Matches the beginning alone: the row's name and the stage that failed are fixed, while the
  // decoder's own words after them may vary.
  EXPECT_EQ(messages[0].rfind("Convert to Vector: decode: ", 0), 0u) << messages[0];
  EXPECT_TRUE(document->doc_gui->vector().skia_model()->undoStackLabels().empty());
}

// Covers two parts of Trace Image: first the size of the data URL made from a file, then the whole
// path from dialog to pasted result.
TEST_F(VectorTraceRows, trace_image_sizes_the_picture_in_pixels_and_pastes_it_selected) {
  const std::filesystem::path wide = dir_ / "wide.png";
  QImage picture(8000, 2000, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setDotsPerMeterX(11811);  // 300 pixels an inch: sizes in points would be a quarter
  picture.setDotsPerMeterY(11811);
  ASSERT_TRUE(picture.save(QString::fromStdString(wide.string()), "PNG"));
  const std::optional<std::string> url = trace_image_data_url(wide);
  ASSERT_TRUE(url);
  const svgscene::DecodedImage decoded = svgscene::decode_data_uri(*url);
  // The longer side is brought down to 4096 and the other follows in proportion: 4096 / 8000 =
  // 0.512, and 2000 × 0.512 = 1024. Sized in points the picture would be 8000 × 72 / 300 = 1920
  // wide, so the check tells the two apart.
  EXPECT_EQ(decoded.width, 4096u);
  EXPECT_EQ(decoded.height, 1024u);
  EXPECT_FALSE(trace_image_data_url(dir_ / "missing.png"));

  Document* document = open(page(kPicture));
  ASSERT_NE(document, nullptr);
  const std::filesystem::path small = dir_ / "small.png";
  const svgscene::DecodedImage pixels = svgscene::decode_data_uri(kPicture);
  // This QImage constructor uses the given buffer without copying it, so pixels must stay alive
  // until save returns. No format is passed, so Qt takes it from the .png ending.
  ASSERT_TRUE(QImage(pixels.rgba.data(), 8, 4, QImage::Format_RGBA8888).save(QString::fromStdString(small.string())));
  std::vector<std::string> applied;
  // Set before the dialog opens, so that the selection applied after the paste is caught.
  document->doc_gui->vector().native_engine().onApplySelectionNids = [&](const std::vector<std::string>& nids) {
    applied = nids;
  };
  // The roads object is a temporary that is gone when this statement ends, so the dialog and the
  // trace started later have to work without it.
  WexoVectorTraceRoads(*document->doc_gui).show_trace_image_dialog(small);
  run_events_for(30ms);
  WexoImageTraceDialogView* view = open_view(*document->doc_gui);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model().heading, "Trace Image");
  view->model().trace();
  run_events_for(100ms);
  // The step is named "Image Trace", unlike the dialog's heading "Trace Image"; nothing was
  // selected first, as this row takes its picture from a file.
  EXPECT_EQ(document->doc_gui->vector().skia_model()->undoStackLabels(), std::vector<std::string>{"Image Trace"});
  EXPECT_FALSE(applied.empty());
}

}  // namespace
}  // namespace brenlow
