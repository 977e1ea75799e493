// The Type menu rows of a vector window: enabled only when they act on a
// text, one undo step each; Tracking, Leading and Spacing start from the
// text's value and preview outside the history; the option dialogs read
// and send their records.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoSheetBox.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorTypeRoads.h"
#include "Brenlow/models/dialogs/WexoTextValuePreview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/vector_menus.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_menu_rows_fixture.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/atomic_file.h"
#include "platform/timer.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// A rectangle, then a text whose spacing and leading are set.
const char* kTexts =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"r\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<text id=\"t\" x=\"20\" y=\"100\" font-size=\"20\" letter-spacing=\"3px\" word-spacing=\"0.5em\" "
    "data-wexo-leading=\"30\">hello world</text>"
    "</g></svg>";

// The curve is a straight line from x 10 to x 259.5, so its length is 249.5. That half is what
// lets the options dialog test tell rounding from truncation. The path sits in defs, and the text
// is picked as the page's object 0.
const char* kTextOnPath =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"300\" "
    "height=\"200\"><defs><path id=\"curve\" d=\"M10 100 L259.5 100\"/></defs>"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<text id=\"t\" font-size=\"20\"><textPath xlink:href=\"#curve\" startOffset=\"12\">on a path</textPath></text>"
    "</g></svg>";

// Adds to the shared menu row fixture the helpers these tests have in common: selecting by index,
// reading the text's attributes, measuring the drawn ink and typing into dialog fields. Most tests
// follow one pattern: open, select, note the undo cursor, run a row or dialog, then compare the
// cursor with the noted value.
class VectorTypeRows : public VectorMenuRowsFixture {
 protected:
  // A failed ASSERT leaves a test at once, with its dialog still on screen. Dialogs are closed
  // here before the base fixture takes down its part, because openDialogs() is asked by several
  // tests whether it is empty and a leftover would fail the next one.
  void TearDown() override {
    for (const std::shared_ptr<WexoFloatingDialog>& d : WexoFloatingDialog::openDialogs()) d->close();
    VectorMenuRowsFixture::TearDown();
  }

  Document* open(const char* text) { return open_svg(text, "texts.svg"); }

  // Selects the page's object at `index` (none for -1) as the canvas does.
  static void select(Document* document, int index) {
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    // An index of -1 leaves the list empty, which clears the selection. Other indices follow the
    // order of masterSelectAllNids: in kTexts 0 is the rectangle and 1 the text. An index past the
    // end throws from at(), so a wrong fixture fails loudly instead of selecting nothing.
    std::vector<std::string> nids;
    if (index >= 0) nids = {master.masterSelectAllNids(std::nullopt).at(static_cast<std::size_t>(index))};
    // The selection is kept in two places that have to agree: the master's scene, by node id, and
    // the engine's panel selection, by nid. Both are set from the same list.
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
    document->doc_gui->vector().native_engine().selectedPanel(nids);
    // Row availability is refreshed after a debounce, so the wait goes 60 ms past it. Asking a row
    // sooner could still give the answer for the former selection.
    run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  }

  // Gives the first text element in select-all order, or null when the page has none. The callers
  // here look the node up again after a command instead of keeping the pointer, since a command or
  // an undo may replace the node.
  static const svgscene::Node* text_node(Document* document) {
    skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
    svgscene::Scene* scene = master.masterScene();
    for (std::uint64_t id : master.masterNodeIdsForNids(master.masterSelectAllNids(std::nullopt))) {
      const svgscene::Node* node = scene->find(id);
      if (node && svgscene::local_name(node->tag) == "text") return node;
    }
    return nullptr;
  }

  static std::string text_attr(Document* document, const char* name) {
    const svgscene::Node* node = text_node(document);
    // A missing node gives a marker text, so that a failed comparison can be told from a text
    // whose attribute is merely absent.
    return node ? node->attr(name) : std::string("(no text)");
  }

  static WexoAuxDialogWindow* window_of(const std::shared_ptr<WexoSheetBox>& box) {
    // Either the box or its dialog may be missing when a dialog did not open. Both cases become
    // null, which the tests catch with one ASSERT_NE.
    return box && box->dialog ? box->dialog->window() : nullptr;
  }

  // The rightmost column of the canvas where the black text is drawn; -1
  // for none.
  static int text_ink_right(Document* document) {
    QWidget* canvas = document->doc_gui->document().main_skia_view();
    if (!canvas) return -1;
    // The conversion fixes the layout at four bytes a pixel, which the cast of the scan line to
    // QRgb below depends on.
    const QImage picture = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int right = -1;
    for (int y = 0; y < picture.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      // Each row starts one column right of the best found so far, since a column further left
      // cannot change the result. With ink found at column 40, the next row is read from 41 on.
      for (int x = right + 1; x < picture.width(); ++x) {
        // All three channels have to be dark, which takes in the softened edges of black letters
        // but not the red rectangle of kTexts, whose red channel is 255.
        if (qRed(line[x]) < 80 && qGreen(line[x]) < 80 && qBlue(line[x]) < 80) right = x;
      }
    }
    return right;
  }

  // The canvas draws in the background: the ink once `drawn` holds for it,
  // else after five seconds (a loaded machine draws late).
  static int text_ink_once(Document* document, const std::function<bool(int)>& drawn) {
    int right = -1;
    // 250 tries of 20 ms make the five seconds. Each try asks for a repaint first and then runs
    // events, so that the picture measured next can be a newer one.
    for (int tries = 0; tries < 250; ++tries) {
      if (QWidget* canvas = document->doc_gui->document().main_skia_view()) canvas->update();
      run_events_for(20ms);
      right = text_ink_right(document);
      if (drawn(right)) break;
    }
    // The last measure is returned even when `drawn` did not hold, so the caller's EXPECT fails
    // with the column that was really found.
    return right;
  }

  // Types into a field as the user does: each edit, then the commit.
  static void type(QLineEdit* field, const QString& text) {
    // The order matters: QLineEdit::setText clears the modified flag and does not emit textEdited,
    // so the flag is set after it and both signals are sent by hand. textEdited feeds the running
    // edit; editingFinished is what leaving the field or pressing Return would send.
    field->setText(text);
    field->setModified(true);
    emit field->textEdited(text);
    emit field->editingFinished();
  }

};

// Walks the selection from nothing through the rectangle to the text and asks the same rows each
// time. The rows that need more than a plain text, such as a path, a frame, a wrap or a thread,
// have to stay off even with the text selected.
TEST_F(VectorTypeRows, rows_act_only_on_a_selected_text) {
  Document* document = open(kTexts);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  const auto enabled = [&](const WexoMenuBarItem& item) { return WexoMenuBuilder::validate_item(item, window); };
  // The rows with a colon in their action carry a variant, such as the alignment or the letter
  // case; the other three open a number dialog.
  const WexoMenuBarItem text_rows[] = {row("x_text_align:", "c"), row("x_text_tracking"), row("x_text_leading"),
                                       row("x_text_word_spacing"), row("x_change_case:", "upper")};
  for (int selected : {-1, 0}) {
    select(document, selected);
    for (const WexoMenuBarItem& item : text_rows) EXPECT_FALSE(enabled(item)) << item.action << " " << selected;
  }
  select(document, 1);
  for (const WexoMenuBarItem& item : text_rows) EXPECT_TRUE(enabled(item)) << item.action;
  EXPECT_FALSE(enabled(row("x_type_on_path_options"))) << "a plain text runs on no path";

  // Without an area text the frame rows are off.
  for (const char* action : {"x_area_type_options", "x_type_fit_headline", "x_fit_rect_to_text"})
    EXPECT_FALSE(enabled(row(action))) << action;
  // A point text is neither wrapped nor threaded.
  for (const char* action : {"x_type_wrap_make", "x_type_wrap_release", "x_text_thread_create",
                             "x_text_thread_release", "x_text_thread_remove"})
    EXPECT_FALSE(enabled(row(action))) << action;
}

// The frame is 200 by 150 while its text is one short line at size 20, so fitting the frame has to
// change the stored size. The test asks that the value changed, not for a particular one.
TEST_F(VectorTypeRows, the_frame_rows_act_on_a_sole_area_text_one_step_each) {
  Document* document = open(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"><g id=\"L1\"><title>Layer 1</title>"
      "<text id=\"a\" x=\"20\" y=\"20\" font-size=\"20\" data-wexo-area=\"200,150\">short</text></g></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  skiabridge::WexoSkiaView* canvas = document->doc_gui->canvas();
  ASSERT_NE(canvas, nullptr);
  const auto enabled = [&](const WexoMenuBarItem& item) { return WexoMenuBuilder::validate_item(item, window); };
  EXPECT_FALSE(enabled(row("x_fit_rect_to_text"))) << "nothing selected";
  select(document, 0);
  // select() has set the scene and the engine; here the canvas view gets the same selection too.
  // The second wait lets the rows catch up with it.
  canvas->applySelectionNids(master.masterSelectAllNids(std::nullopt));
  run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  EXPECT_TRUE(enabled(row("x_area_type_options")));
  ASSERT_TRUE(enabled(row("x_fit_rect_to_text")));
  const std::int64_t before = master.undoCursor();
  WexoMenuBuilder builder;
  builder.perform_item(row("x_fit_rect_to_text"), window);
  run_events_for(50ms);
  EXPECT_EQ(master.undoCursor(), before + 1);
  EXPECT_NE(text_node(document)->attr("data-wexo-area"), "200,150") << "the frame fits its one line";
}

// Two area texts of 100 by 50 are the least a thread can be made of. Creating is on and removing
// is off until the thread exists; once the row has run, creating is off again because the same
// texts are already linked.
TEST_F(VectorTypeRows, threaded_text_rows_follow_their_caps_and_run_one_step_each) {
  Document* document = open(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"><g id=\"L1\"><title>Layer 1</title>"
      "<text id=\"a\" x=\"20\" y=\"20\" font-size=\"20\" data-wexo-area=\"100,50\">one</text>"
      "<text id=\"b\" x=\"150\" y=\"20\" font-size=\"20\" data-wexo-area=\"100,50\">two</text></g></svg>");
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  skiabridge::WexoSkiaView* canvas = document->doc_gui->canvas();
  ASSERT_NE(canvas, nullptr);
  const auto enabled = [&](const WexoMenuBarItem& item) { return WexoMenuBuilder::validate_item(item, window); };
  select(document, 0);
  // select() above took only the first text. This call hands the canvas both, which is the
  // selection the thread rows are asked about.
  canvas->applySelectionNids(master.masterSelectAllNids(std::nullopt));
  run_events_for(WexoDocManager::kAvailabilityDebounce + 60ms);
  EXPECT_TRUE(enabled(row("x_text_thread_create")));
  EXPECT_FALSE(enabled(row("x_text_thread_remove")));
  EXPECT_FALSE(enabled(row("x_type_wrap_make"))) << "two texts wrap around nothing";
  const std::int64_t before = master.undoCursor();
  WexoMenuBuilder builder;
  builder.perform_item(row("x_text_thread_create"), window);
  run_events_for(50ms);
  EXPECT_EQ(master.undoCursor(), before + 1);
  EXPECT_EQ(master.undoLabel(), "Create Threaded Text");
  EXPECT_FALSE(enabled(row("x_text_thread_create"))) << "already threaded";
}

TEST_F(VectorTypeRows, alignment_and_case_are_one_step_each) {
  Document* document = open(kTexts);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  WexoMenuBuilder builder;
  // One menu row with its variant and what it should leave behind. A null label marks a variant
  // that has to change neither the text nor the history.
  struct Case {
    const char* action;
    const char* variant;
    const char* label;  // none: nothing changes
    const char* content;
  };
  const Case cases[] = {
      {"x_text_align:", "c", "Alignment", "hello world"},
      {"x_change_case:", "upper", "Change Case", "HELLO WORLD"},
      {"x_change_case:", "title", "Change Case", "Hello World"},
      {"x_change_case:", "shout", nullptr, "hello world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + c.variant);
    // The text is selected afresh for each case, and a case that made a step undoes it at the end.
    // So title case is expected to give \"Hello World\" from the original words, not from the
    // capitals of the case before.
    select(document, 1);
    const std::int64_t before = master.undoCursor();
    builder.perform_item(row(c.action, c.variant), window);
    run_events_for(50ms);
    ASSERT_NE(text_node(document), nullptr);
    EXPECT_EQ(svgscene::text_content(*text_node(document)), c.content);
    // An unknown mode such as \"shout\" makes no step, so this case must skip the undo below,
    // which would have nothing of its own to take back.
    if (!c.label) {
      EXPECT_EQ(master.undoCursor(), before);
      continue;
    }
    ASSERT_EQ(master.undoCursor(), before + 1) << "one step";
    // The cursor counts the steps applied, so its former value is the index of the step just made:
    // with the cursor at 0 before, the new label is at 0.
    EXPECT_EQ(master.undoStackLabels().at(static_cast<std::size_t>(before)), c.label);
    document->doc_gui->raster().divuz_undo();
    run_events_for(50ms);
  }
}

// While a text is edited in place the rows act on it, nothing selected,
// and Change Case goes to the edit instead of the whole text.
TEST_F(VectorTypeRows, a_text_edited_in_place_takes_the_rows) {
  Document* document = open(kTexts);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, -1);
  WexoSkiaEngine& engine = document->doc_gui->vector().native_engine();
  const std::string nid = master.masterSelectAllNids(std::nullopt).at(1);
  std::vector<std::string> routed;
  // These two hooks are how the engine learns of an edit in place: one names the text being
  // edited, the other takes a case change and returns true to say it handled it. Setting them by
  // hand gives the state of an open edit without opening one.
  engine.textEditTargetNid = [nid]() -> std::optional<std::string> { return nid; };
  engine.textEditChangeCase = [&routed](const std::string& mode) {
    routed.push_back(mode);
    return true;
  };
  // All four rows get the same variant, since this loop only asks whether they are enabled while
  // nothing is selected.
  for (const char* action : {"x_text_align:", "x_text_tracking", "x_text_leading", "x_change_case:"})
    EXPECT_TRUE(WexoMenuBuilder::validate_item(row(action, "upper"), window)) << action;
  const std::int64_t before = master.undoCursor();
  WexoMenuBuilder builder;
  builder.perform_item(row("x_change_case:", "upper"), window);
  run_events_for(20ms);
  EXPECT_EQ(routed, std::vector<std::string>{"upper"});
  EXPECT_EQ(svgscene::text_content(*text_node(document)), "hello world") << "the whole text is not changed";
  EXPECT_EQ(master.undoCursor(), before);
  // The case hook refers to `routed`, a local of this test, so both hooks are cleared before it
  // goes out of scope.
  engine.textEditTargetNid = nullptr;
  engine.textEditChangeCase = nullptr;
}

// For each number dialog: the field starts from the text's value, typing previews after a delay
// without touching the undo cursor, and OK turns the preview into a single step.
TEST_F(VectorTypeRows, number_dialogs_start_from_the_text_and_preview_outside_history) {
  Document* document = open(kTexts);
  ASSERT_NE(document, nullptr);
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, 1);
  struct Case {
    const char* action;
    const char* title;
    const char* start;  // as the field shows it
    const char* attribute;
    const char* typed;
    const char* previewed;  // the attribute while the preview shows
    const char* label;
  };
  // The start values are what the fields show, not the raw attributes: word spacing of 0.5em at
  // font size 20 shows as 10. On the way back letter and word spacing are written with px, while
  // leading is a bare number.
  const Case cases[] = {
      {"x_text_tracking", "Tracking", "3", "letter-spacing", "10", "10px", "Tracking"},
      {"x_text_leading", "Leading", "30", "data-wexo-leading", "42.5", "42.5", "Leading"},
      {"x_text_word_spacing", "Spacing", "10", "word-spacing", "-4", "-4px", "Word Spacing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const std::string original = text_attr(document, c.attribute);
    const std::int64_t before = master.undoCursor();
    // The preview delay runs on this clock, which moves only by advance(), so the test can stand
    // just before and just at the deadline without sleeping. It is made before the dialog opens,
    // ahead of any timer the dialog starts.
    platform::ManualTimerClock clock;
    WexoVectorTypeRoads::OpenTextValue open = WexoVectorTypeRoads(*document->doc_gui).openTextValueDialog(c.action);
    WexoAuxDialogWindow* dialog = window_of(open.box);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.title);
    auto* field = dialog->findChild<QLineEdit*>("wexo.textvalue.value");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), c.start);

    type(field, c.typed);
    // 199 ms must leave the attribute alone, and the one more below completes the 200 ms delay.
    clock.advance(199ms);
    EXPECT_EQ(text_attr(document, c.attribute), original) << "not before the delay";
    clock.advance(1ms);
    EXPECT_EQ(text_attr(document, c.attribute), c.previewed);
    EXPECT_EQ(master.undoCursor(), before) << "the preview is no step";

    dialog->confirm();
    run_events_for(20ms);
    EXPECT_EQ(text_attr(document, c.attribute), c.previewed);
    ASSERT_EQ(master.undoCursor(), before + 1) << "OK is one step";
    EXPECT_EQ(master.undoStackLabels().at(static_cast<std::size_t>(before)), c.label);
    // `open` still holds the box at this point, but the preview is only watched through a weak
    // reference. Its expiry shows that closing the dialog let go of it and that nothing else keeps
    // it alive.
    EXPECT_TRUE(open.preview.expired()) << "released once the window closed";
    EXPECT_TRUE(WexoFloatingDialog::openDialogs().empty());
  }
}

TEST_F(VectorTypeRows, cancel_takes_the_preview_back_and_keeps_edits_made_meanwhile) {
  Document* document = open(kTexts);
  ASSERT_NE(document, nullptr);
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, 1);
  const std::int64_t before = master.undoCursor();
  // The column is measured before the dialog opens, as the reference for both the preview and its
  // removal. Waiting for a value above 0 makes sure the text has been drawn at all.
  const int ink_before = text_ink_once(document, [](int right) { return right > 0; });
  ASSERT_GT(ink_before, 0);
  platform::ManualTimerClock clock;
  WexoVectorTypeRoads::OpenTextValue open =
      WexoVectorTypeRoads(*document->doc_gui).openTextValueDialog("x_text_tracking");
  WexoAuxDialogWindow* dialog = window_of(open.box);
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>("wexo.textvalue.value");
  type(field, "25");
  clock.advance(200ms);
  ASSERT_EQ(text_attr(document, "letter-spacing"), "25px");
  // Raising the spacing from 3 to 25 adds 22 units after each letter, so the line grows far more
  // than the 20 columns asked for. The margin keeps small drawing differences from passing as a
  // preview.
  EXPECT_GT(text_ink_once(document, [&](int right) { return right > ink_before + 20; }), ink_before + 20)
      << "the preview is drawn";

  // The palettes stay usable while the dialog is open.
  ASSERT_TRUE(document->doc_gui->vector().native_engine().js_set_text_align_a("r"));
  // Another value after the alignment edit checks that the dialog keeps previewing once the
  // history has moved under it.
  type(field, "40");
  clock.advance(200ms);
  EXPECT_EQ(text_attr(document, "letter-spacing"), "40px");

  dialog->cancel_operation();
  run_events_for(20ms);
  // Cancel goes back to the value from before the dialog, 3px, and not to the earlier preview of
  // 25px.
  EXPECT_EQ(text_attr(document, "letter-spacing"), "3px");
  // The alignment edit stays in place, so the equal column also means that aligning the text to
  // the right left it where it was drawn.
  EXPECT_EQ(text_ink_once(document, [&](int right) { return right == ink_before; }), ink_before)
      << "and drawn no more";
  EXPECT_EQ(master.undoCursor(), before + 1);
  EXPECT_EQ(master.undoStackLabels().back(), "Alignment") << "the edit made meanwhile stays";
  EXPECT_TRUE(open.preview.expired());

  // The close button is a Cancel too, also before any preview was shown.
  open = WexoVectorTypeRoads(*document->doc_gui).openTextValueDialog("x_text_word_spacing");
  ASSERT_NE(window_of(open.box), nullptr);
  // The clock has not moved since this edit, so the preview is still pending when the window
  // closes. The 400 ms below, twice the delay, would bring out a timer that outlived the dialog.
  type(window_of(open.box)->findChild<QLineEdit*>("wexo.textvalue.value"), "7");
  window_of(open.box)->close();
  clock.advance(400ms);
  EXPECT_EQ(text_attr(document, "word-spacing"), "0.5em");
  EXPECT_EQ(master.undoCursor(), before + 1);
}

// With nothing selected the road gives no box; with the text selected the dialog shows the text's
// path record, and OK sends the changed record back as one step.
TEST_F(VectorTypeRows, type_on_a_path_options_read_and_send_the_path_record) {
  Document* document = open(kTextOnPath);
  ASSERT_NE(document, nullptr);
  QWidget* window = document->windowController();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  select(document, -1);
  EXPECT_FALSE(WexoMenuBuilder::validate_item(row("x_type_on_path_options"), window));
  EXPECT_EQ(WexoVectorTypeRoads(*document->doc_gui).openTypeOnPathOptions(), nullptr) << "no dialog, no message";
  EXPECT_TRUE(WexoFloatingDialog::openDialogs().empty());

  select(document, 0);
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row("x_type_on_path_options"), window));
  std::shared_ptr<WexoSheetBox> box = WexoVectorTypeRoads(*document->doc_gui).openTypeOnPathOptions();
  WexoAuxDialogWindow* dialog = window_of(box);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Type on a Path Options");
  auto* offset = dialog->findChild<QLineEdit*>("wexo.typeonpath.offset");
  auto* spacing = dialog->findChild<QLineEdit*>("wexo.typeonpath.spacing");
  auto* align = dialog->findChild<QComboBox*>("wexo.typeonpath.align");
  ASSERT_TRUE(offset && spacing && align);
  EXPECT_EQ(offset->text(), "12");
  EXPECT_EQ(align->currentData().toString(), "baseline");
  // The length label is looked for by its whole text among the dialog's labels: 259.5 - 10 is
  // 249.5, shown as 250.
  bool length_shown = false;
  for (QLabel* label : dialog->findChildren<QLabel*>()) length_shown |= label->text() == "px  (path length 250 px)";
  EXPECT_TRUE(length_shown) << "249.5 rounds half away from zero";

  align->setCurrentIndex(align->findData("center"));
  type(spacing, "-2");
  type(offset, "-5");
  // Noted after the fields are filled in, so the one step counted below belongs to OK.
  const std::int64_t before = master.undoCursor();
  dialog->confirm();
  run_events_for(50ms);
  EXPECT_TRUE(WexoFloatingDialog::openDialogs().empty());
  ASSERT_EQ(master.undoCursor(), before + 1);
  EXPECT_EQ(master.undoStackLabels().back(), "Type on a Path Options");
  // The record is read back through the engine, so this checks what the dialog would show if
  // opened again, including the offset typed as -5.
  const std::optional<nlohmann::json> now = document->doc_gui->vector().native_engine().js_text_on_path_options_a();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->at("align"), "center");
  EXPECT_EQ(now->at("spacing"), -2);
  EXPECT_EQ(now->at("startOffset"), 0) << "a negative offset is sent as 0";
}

// The dialog gets a ready snapshot and a callback in place of a selected text, so the test checks
// its units, its linked fields and the record it sends without needing an area text in the
// document.
TEST_F(VectorTypeRows, area_type_options_send_the_keys_of_their_form) {
  Document* document = open(kTexts);
  ASSERT_NE(document, nullptr);
  // The window's units are set to millimetres while the record stays in points. Each length
  // therefore has to be converted on the way into the field and back on the way out.
  document->doc_gui->view().set_settings_source([] {
    utilities::CRSettings s;
    s.units = "mm";
    return s;
  });
  // 72 points are one inch, so the width field has to show 25.4. All four insets are equal at 5,
  // and the test below finds them linked when it types into one of them.
  const nlohmann::json snapshot = {{"width", 72},     {"height", 36},       {"inset", 5},
                                   {"insetTop", 5},   {"insetRight", 5},    {"insetBottom", 5},
                                   {"insetLeft", 5},  {"vAlign", "bottom"}, {"firstBaseline", "legacy"}};
  // The compact form has no width and no first baseline field, and it sends two keys fewer than
  // the full one.
  struct Case {
    bool compact;
    const char* title;
    std::size_t keys;
  };
  for (const Case& c : {Case{false, "Area Type Options", 7}, {true, "Text Frame Options", 5}}) {
    SCOPED_TRACE(c.title);
    std::vector<nlohmann::json> sent;
    std::shared_ptr<WexoSheetBox> box = WexoVectorTypeRoads(*document->doc_gui)
                                            .presentAreaTypeOptions(c.compact, snapshot,
                                                                    [&sent](const nlohmann::json& o) { sent.push_back(o); });
    WexoAuxDialogWindow* dialog = window_of(box);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.title);
    auto* width = dialog->findChild<QLineEdit*>("wexo.areatype.width");
    EXPECT_EQ(width != nullptr, !c.compact);
    if (width) EXPECT_EQ(width->text(), "25.4");
    auto* left = dialog->findChild<QLineEdit*>("wexo.areatype.left");
    ASSERT_NE(left, nullptr);
    // Typed in millimetres into the left field; the top field has to follow.
    type(left, "2");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("wexo.areatype.top")->text(), "2") << "linked insets";
    auto* baseline = dialog->findChild<QComboBox*>("wexo.areatype.firstbaseline");
    auto* minimum = dialog->findChild<QLineEdit*>("wexo.areatype.min");
    EXPECT_EQ(baseline != nullptr, !c.compact);
    if (baseline && minimum) {
      // The snapshot says \"legacy\", which the combo shows as \"ascent\". Going to \"fixed\" and
      // back below therefore ends on the value the dialog opened with, and the record must not
      // name the baseline.
      EXPECT_EQ(baseline->currentData().toString(), "ascent");
      EXPECT_FALSE(minimum->isEnabled()) << "the minimum is for Fixed only";
      baseline->setCurrentIndex(baseline->findData("fixed"));
      EXPECT_TRUE(minimum->isEnabled());
      baseline->setCurrentIndex(baseline->findData("ascent"));
    }
    dialog->confirm();
    run_events_for(20ms);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), c.keys);
    // 2 mm are 2 * 72 / 25.4, about 5.67 points. The right inset was not typed itself, so the
    // value also proves that the link reached the sent record.
    EXPECT_DOUBLE_EQ(sent[0].at("insetRight").get<double>(), 2 * 72 / 25.4);
    EXPECT_EQ(sent[0].at("vAlign"), "bottom");
    EXPECT_FALSE(sent[0].contains("firstBaseline")) << "legacy read as ascent is no change";
    EXPECT_TRUE(WexoFloatingDialog::openDialogs().empty());
  }
}

}  // namespace
}  // namespace brenlow
